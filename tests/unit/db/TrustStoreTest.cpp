/*
 * Checks how preferLazyTrustStore rewrites SSL_CERT_FILE: an unset or empty value, or one naming
 * the system's bundle, becomes the system's certificate folder, while another file stays.
 */
#include "db/TrustStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

TEST(TrustStore, OnlyTheSystemsOwnBundleGivesWayToItsFolder)
{
    const QByteArray folder = systemCaFolder();
    ASSERT_TRUE(QFileInfo(QString::fromLocal8Bit(folder)).isDir()) << folder.constData();

    // The system's bundle under another name of the same file, as an environment may give it.
    QTemporaryDir dir;
    // The link is resolved first, so the alias below points at the real file and only a comparison
    // of resolved paths can match the two.
    const QString systemBundle = QFileInfo(QStringLiteral("/usr/lib/ssl/cert.pem")).canonicalFilePath();
    const QString alias = dir.filePath(QStringLiteral("alias.pem"));
    const QString own = dir.filePath(QStringLiteral("own.pem"));
    QFile::link(systemBundle, alias);
    // An empty file is enough, as only its path matters here.
    QFile(own).open(QIODevice::WriteOnly);

    const struct {
        const char *what;
        std::optional<QString> before;
        QByteArray after;
    } cases[] = {
        {"unset", std::nullopt, folder},
        {"empty", QString(), folder},
        {"the system's bundle", systemBundle, folder},
        {"the same through a link", alias, folder},
        {"a bundle of the user's own", own, own.toLocal8Bit()},
    };
    for (const auto &c : cases) {
        if (c.before)
            qputenv("SSL_CERT_FILE", c.before->toLocal8Bit());
        else
            qunsetenv("SSL_CERT_FILE");
        preferLazyTrustStore();
        EXPECT_EQ(qgetenv("SSL_CERT_FILE"), c.after) << c.what;
    }
    // The environment belongs to the whole process, so later tests must not inherit the last
    // case's value.
    qunsetenv("SSL_CERT_FILE");
}
