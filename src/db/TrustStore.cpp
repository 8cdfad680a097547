#include "TrustStore.h"

#include <QtGlobal>

QByteArray systemCaFolder()
{
    const QByteArray fromEnvironment = qgetenv("SSL_CERT_DIR");
    return fromEnvironment.isEmpty() ? QByteArrayLiteral(MV_OPENSSL_CERT_DIR) : fromEnvironment;
}

void preferLazyTrustStore()
{
    if (!qEnvironmentVariableIsSet("SSL_CERT_FILE"))
        qputenv("SSL_CERT_FILE", systemCaFolder());
}
