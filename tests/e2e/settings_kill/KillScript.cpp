/*
 * Computes the kill test's writes from writer and step number alone, so the writer process and the
 * replay in the test produce the same data. One apply() changes the file, the other a document in
 * memory, both by the same rules.
 */
#include "KillScript.h"

#include "settings/IniDocument.h"
#include "settings/IniFile.h"

#include <QStringList>

namespace KillScript {
namespace {

// No '#' in here, since isWholePayload() splits at that sign; all letters exist in windows-1250,
// the encoding the test expects to be kept.
const QString kAlphabet = QStringLiteral("abcčďěňřšťůýžABCČŘŠŽ 0123456789");

QString filler(qint64 step, qint64 length)
{
    QString s(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        s[i] = kAlphabet[(step + i) % kAlphabet.size()];
    return s;
}

qint64 lengthOf(qint64 step)
{
    // Rises by 250 a step and falls again: step 31 gives 7750, 32 gives 8000, 33 gives 7750 and 64
    // gives 0.
    const qint64 k = step % 64;
    return (k < 32 ? k : 64 - k) * 250;
}

}   // namespace

QString section(int writer, qint64 step)
{
    return QStringLiteral("W%1%2").arg(writer).arg(step % 2 ? QLatin1Char('B') : QLatin1Char('A'));
}

bool isErase(qint64 step)
{
    return step % 10 == 9;
}

QString payload(int writer, qint64 step)
{
    return QStringLiteral("W%1#%2#").arg(writer).arg(step) + filler(step, lengthOf(step)) + QLatin1Char('#');
}

bool isWholePayload(const QString &value, int writer, bool oddStep)
{
    const QStringList parts = value.split(QLatin1Char('#'));
    if (parts.size() != 4 || parts[0] != QStringLiteral("W%1").arg(writer) || !parts[3].isEmpty())
        return false;
    bool ok = false;
    const qint64 step = parts[1].toLongLong(&ok);
    return ok && step >= 0 && (step % 2 == 1) == oddStep && value == payload(writer, step);
}

void apply(IniFile &file, int writer, qint64 step)
{
    if (isErase(step))
        file.eraseSection(section(writer, step));
    else
        file.write(section(writer, step), QStringLiteral("Data"), payload(writer, step));
}

void apply(IniDocument &doc, int writer, qint64 step)
{
    if (isErase(step))
        doc.eraseSection(section(writer, step));
    else
        doc.setValue(section(writer, step), QStringLiteral("Data"), payload(writer, step));
}

}   // namespace KillScript
