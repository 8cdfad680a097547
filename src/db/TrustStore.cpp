#include "TrustStore.h"

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

QByteArray systemCaFolder()
{
    const QByteArray fromEnvironment = qgetenv("SSL_CERT_DIR");
    return fromEnvironment.isEmpty() ? QByteArrayLiteral(MV_OPENSSL_DIR "/certs") : fromEnvironment;
}

void preferLazyTrustStore()
{
    // A bundle the user chose stays; the system's own, named again, is the same as its folder.
    const QString named = qEnvironmentVariable("SSL_CERT_FILE");
    const QString systemBundle = QFileInfo(QStringLiteral(MV_OPENSSL_DIR "/cert.pem")).canonicalFilePath();
    if (named.isEmpty() || (!systemBundle.isEmpty() && QFileInfo(named).canonicalFilePath() == systemBundle))
        qputenv("SSL_CERT_FILE", systemCaFolder());
}
