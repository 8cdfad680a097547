#include "LookupHarness.h"

#include "SeedData.h"

#include <QFile>

LookupHarness::LookupHarness(mvtest::Fixture &f) :
    fixture(f),
    storage([this] { return dir_.filePath(QStringLiteral("mirvaklon.INI")); }, QStringLiteral("TForm1"))
{
    memory.onEntryChanged = [this](const QString &caption, bool) { entries << caption; };
    lookups = std::make_unique<DocumentLookups>(
        DocumentLookups::Context{routing, connection, query, memory, presentation, firma,
                                 [this] { ++missingOpened; }, [this] { return folder(); }});
    configure(seed::kCompanyA.ico);
}

void LookupHarness::configure(const std::string &company, const QString &extraLogOn, bool withPassword,
                              int directoryPort)
{
    QFile f(dir_.filePath(QStringLiteral("mirvaklon.INI")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // User and Database are left to their defaults, which the seeded directory uses.
    QString text = QStringLiteral("[LogOn]\nIP=127.0.0.1\n");
    if (directoryPort != 0)
        text += QStringLiteral("SQLport=%1\n")
                    .arg(directoryPort < 0 ? fixture.directory().port() : directoryPort);
    if (withPassword)
        text += QStringLiteral("Password=%1\n").arg(QString::fromUtf8(seed::kDirectoryPassword));
    text += extraLogOn;
    text += QStringLiteral("[TForm4]\nEdit1_Text=%1\n").arg(QString::fromStdString(company));
    f.write(text.toUtf8());
}

QByteArray LookupHarness::read(const char *file) const
{
    QFile f(path(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
