#include "IniFile.h"

#include "IniDocument.h"
#include "IniText.h"
#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Loaded {
    bool exists = false;
    IniText::Decoded content;
};

}   // namespace

IniFile::IniFile(QString path) : path_(std::move(path))
{}

[[noreturn]] static void refuse(const QString &path)
{
    throw AppError(QStringLiteral("Unable to write to %1")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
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

// Every read opens the file anew (a resolver call makes a dozen of them), so it goes straight
// to the system: open, read, close, without QFile's extra stat calls.
static bool readWhole(const QString &path, QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

std::optional<IniDocument> IniFile::document() const
{
    QByteArray bytes;
    if (!readWhole(path_, bytes))
        return std::nullopt;
    return IniDocument::parse(IniText::decode(bytes).text);
}

std::optional<QString> IniFile::read(const QString &section, const QString &key) const
{
    const std::optional<IniDocument> doc = document();
    if (!doc)
        return std::nullopt;
    return doc->value(section, key);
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
