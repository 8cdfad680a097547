#include "DialogStorage.h"

#include "IniFile.h"
#include "IniInteger.h"
#include "StoredKeys.h"

#include <exception>

namespace {

// More captions than this in the file is damage, not a radio group; the list is left alone.
constexpr int kMaxListItems = 1024;

// Blanks and control characters, as the dialog's storage trims them.
QString trimmed(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s[from].unicode() <= 0x20)
        ++from;
    while (to > from && s[to - 1].unicode() <= 0x20)
        --to;
    return s.mid(from, to - from);
}

// A value the reader would unquote gets one more pair of double quotes, so it reads back as it
// was. A lone quote character is wrapped too: three quotes read back as the one.
QString quoted(const QString &s)
{
    if (!s.isEmpty() && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        return QLatin1Char('"') + s + QLatin1Char('"');
    return s;
}

QString storedText(const QString &s)
{
    return quoted(trimmed(s));
}

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

}   // namespace

StoredProp StoredProp::integer(QString key, std::function<int()> get, std::function<void(int)> set)
{
    // No integer in the file sets 0.
    return {std::move(key),
            [get = std::move(get)] { return QString::number(get()); },
            [set = std::move(set)](const QString &text) { set(IniInteger::parse(text).value_or(0)); },
            {},
            {}};
}

StoredProp StoredProp::boolean(QString key, std::function<bool()> get, std::function<void(bool)> set)
{
    // "True" or "False" in any case; other text leaves the control as it is.
    return {std::move(key),
            [get = std::move(get)] { return boolText(get()); },
            [set = std::move(set)](const QString &text) {
                if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                    set(true);
                else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                    set(false);
            },
            {},
            {}};
}

StoredProp StoredProp::text(QString key, std::function<QString()> get,
                            std::function<void(const QString &)> set)
{
    return {std::move(key), std::move(get), std::move(set), {}, {}};
}

StoredProp StoredProp::list(QString key, std::function<QStringList()> get,
                            std::function<void(const QStringList &)> set)
{
    return {std::move(key), {}, {}, std::move(get), std::move(set)};
}

DialogStorage::DialogStorage(std::function<QString()> pathProvider, QString section,
                             std::vector<StoredProp> props) :
    pathProvider_(std::move(pathProvider)),
    section_(std::move(section)), props_(std::move(props))
{}

namespace {

// Reads one key, the caller's value when it is missing, trimmed as the storage trims.
QString readTrimmed(const IniFile &ini, const QString &section, const QString &key, const QString &current)
{
    return trimmed(ini.read(section, key).value_or(current));
}

QString itemKey(qsizetype index)
{
    return StoredKeys::kListItemPrefix + QString::number(index);
}

void restoreEntry(const IniFile &ini, const QString &section, const StoredProp &p)
{
    if (!p.isList()) {
        p.set(readTrimmed(ini, section, p.key, p.get()));
        return;
    }
    const QString sub = section + QLatin1Char('.') + p.key;
    const int count = IniInteger::parse(readTrimmed(ini, sub, StoredKeys::kListCount, QString())).value_or(0);
    if (count <= 0 || count > kMaxListItems)
        return;
    QStringList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(readTrimmed(ini, sub, itemKey(i), QString()));
    p.setList(items);
}

}   // namespace

void DialogStorage::restore(const QStringList &skipKeys)
{
    saved_ = false;
    int version = 0;
    try {
        const IniFile ini(pathProvider_());
        version = IniInteger::parse(readTrimmed(ini, section_, StoredKeys::kFormVersion, QStringLiteral("0")))
                      .value_or(0);
    } catch (const std::exception &) {
        // Unreadable: every entry falls back to its control's value below.
    }
    if (version >= 0) {
        for (const StoredProp &p : props_) {
            if (skipKeys.contains(p.key, Qt::CaseInsensitive))
                continue;
            try {
                restoreEntry(IniFile(pathProvider_()), section_, p);
            } catch (const std::exception &) {
                // One entry that cannot be restored does not stop the others.
            }
        }
    }
    restored_ = true;
}

void DialogStorage::save()
{
    if (!restored_)
        return;
    writeAll();
    saved_ = true;
}

void DialogStorage::writeAll()
{
    auto write = [this](const QString &section, const QString &key, const QString &value) {
        IniFile(pathProvider_()).write(section, key, value);
    };
    write(section_, StoredKeys::kFormVersion, QStringLiteral("0"));
    for (const StoredProp &p : props_) {
        if (!p.isList()) {
            write(section_, p.key, storedText(p.get()));
            continue;
        }
        const QString sub = section_ + QLatin1Char('.') + p.key;
        const QStringList items = p.getList();
        IniFile(pathProvider_()).eraseSection(sub);
        if (items.isEmpty())
            continue;
        write(sub, StoredKeys::kListCount, QString::number(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i)
            write(sub, itemKey(i), storedText(items[i]));
    }
}

void DialogStorage::saveIfOpen()
{
    if (restored_ && !saved_)
        save();
}

void DialogStorage::saveCopyIfOpen()
{
    if (restored_ && !saved_)
        writeAll();
}
