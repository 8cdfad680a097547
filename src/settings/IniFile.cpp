#include "IniFile.h"

#include "IniDocument.h"
#include "IniText.h"
#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

struct Loaded {
    bool exists = false;
    IniText::Decoded content;
};

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

[[noreturn]] static void refuse(const QString &path)
{
    throw AppError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

// For a write: a file that is there but cannot be read must not be replaced by a fresh one.
static Loaded loadForWrite(const QString &path)
{
    Loaded loaded;
    QFile file(path);
    if (!file.exists())
        return loaded;
    if (!file.open(QIODevice::ReadOnly))
        refuse(path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        refuse(path);
    loaded.exists = true;
    loaded.content = IniText::decode(bytes);
    return loaded;
}

// The new content goes to a temporary file in the same folder (unnamed where the system allows,
// else with a random suffix, so two programs never share one), reaches the disk, and is then
// renamed over the old file, whose permissions it takes over: the file is always whole.
static void store(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        refuse(path);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        refuse(path);
    }
    if (!file.commit())
        refuse(path);
}

std::optional<QString> IniFile::read(const QString &section, const QString &key) const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    return IniDocument::parse(IniText::decode(bytes).text).value(section, key);
}

void IniFile::write(const QString &section, const QString &key, const QString &value)
{
    const Loaded loaded = loadForWrite(path_);
    IniDocument doc = IniDocument::parse(loaded.content.text);
    doc.setValue(section, key, value);
    store(path_, IniText::encode(loaded.content.encoding, doc.toText()));
}

void IniFile::eraseSection(const QString &section)
{
    const Loaded loaded = loadForWrite(path_);
    if (!loaded.exists)
        return;
    IniDocument doc = IniDocument::parse(loaded.content.text);
    if (!doc.eraseSection(section))
        return;
    store(path_, IniText::encode(loaded.content.encoding, doc.toText()));
}
