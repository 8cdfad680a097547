#include "DbConnection.h"

#include "ClientText.h"
#include "DbQuery.h"
#include "core/AppError.h"
#include "core/Cp1250.h"
#include "core/Wipe.h"

#include "ClearTextLogin.h"
#include "ClientLibrary.h"
#include "TrustStore.h"
#include "WaitControl.h"

#include <errmsg.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <utility>

namespace {

// Login methods that prove the password without sending it, and the clear-text one, whose
// client side is ours and sends the password only on an encrypted connection. Every other
// method the server may ask for is refused before anything is sent.
const char *const kProvingLogins = "mysql_native_password,caching_sha2_password,client_ed25519";
const char *const kAllowedLogins =
    "mysql_native_password,caching_sha2_password,client_ed25519,mysql_clear_password";

bool verifies(SslMode mode)
{
    return mode == SslMode::VerifyCa || mode == SslMode::VerifyIdentity;
}

AppError noEncryption(const QString &server, SslMode mode)
{
    return AppError(QStringLiteral("The database server %1 offers no encrypted connection (SslMode %2)")
                        .arg(server, sslModeText(mode)));
}

// The client library waits for its server through here when the connecting thread runs under a
// WaitControl: a wait then also ends at the control's deadline or cancel.
int waitForServer(my_socket socket, my_bool forRead, int timeoutMs)
{
    if (WaitControl *control = WaitControl::current())
        return control->wait(socket, forRead, timeoutMs);
    pollfd fd{socket, short(forRead ? POLLIN : POLLOUT), 0};
    int rc;
    do
        rc = ::poll(&fd, 1, timeoutMs > 0 ? timeoutMs : -1);
    while (rc < 0 && errno == EINTR);
    return rc;
}

// The work this connection serves was abandoned or ran past its deadline while connecting.
AppError brokenOff(const QString &server)
{
    return AppError(QStringLiteral("The connection to the database server %1 was broken off").arg(server));
}

// Stops watching the connection's socket when a connect fails or the connection closes.
void unwatchSocket()
{
    if (WaitControl *control = WaitControl::current())
        control->watch(-1);
}

}   // namespace

DbConnection::~DbConnection()
{
    disconnect();
    // Queries that outlive their connection fail cleanly instead of touching freed memory.
    for (DbQuery *query : queries_)
        query->connection_ = nullptr;
}

void DbConnection::requireDisconnected() const
{
    if (mysql_)
        throw AppError(QStringLiteral("Cannot change the coordinates of a connected database connection"));
}

void DbConnection::setHostName(const QString &host)
{
    requireDisconnected();
    host_ = host;
}

void DbConnection::setPort(int port)
{
    requireDisconnected();
    port_ = port;
}

void DbConnection::setDatabase(const QString &database)
{
    requireDisconnected();
    database_ = database;
}

void DbConnection::setUser(const QString &user)
{
    requireDisconnected();
    user_ = user;
}

void DbConnection::setPassword(const QString &password)
{
    requireDisconnected();
    wipe(password_);
    passwordUsed_ = false;
    // A copy of our own, shared with nobody, so that it can be overwritten once used.
    password_ = QString(password.constData(), password.size());
}

void DbConnection::setTimeouts(int connectSeconds, int readSeconds, int writeSeconds)
{
    requireDisconnected();
    connectTimeout_ = connectSeconds;
    readTimeout_ = readSeconds;
    writeTimeout_ = writeSeconds;
}

void DbConnection::setTransportSecurity(const TransportSecurity &security)
{
    requireDisconnected();
    security_ = security;
}

QString DbConnection::cipher() const
{
    if (!mysql_)
        return {};
    const char *name = clientLibrary().mysql_get_ssl_cipher(mysql_);
    return name ? QString::fromLatin1(name) : QString();
}

QString DbConnection::serverName() const
{
    return QStringLiteral("%1:%2").arg(host_).arg(port_);
}

void DbConnection::applyTransportSecurity(MYSQL *mysql) const
{
    const ClientLibrary &client = clientLibrary();
    // The library asks for TLS only when told to, and then falls back to plain TCP on a server
    // without it: that is Preferred; the stricter modes check the outcome after connecting.
    my_bool useTls = security_.mode != SslMode::Disabled;
    client.mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &useTls);
    if (verifies(security_.mode)) {
        // Naming the authorities is what makes the library check the chain.
        if (!security_.caFile.isEmpty()) {
            const QByteArray file = QFile::encodeName(security_.caFile);
            client.mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, file.constData());
        } else {
            client.mysql_optionsv(mysql, MYSQL_OPT_SSL_CAPATH, systemCaFolder().constData());
        }
    }
    if (security_.mode == SslMode::VerifyIdentity) {
        // Also refuses a server without TLS before the login.
        my_bool verifyHost = 1;
        client.mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verifyHost);
    }
    const bool guarded = ClearTextLogin::install(mysql);
    client.mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, guarded ? kAllowedLogins : kProvingLogins);
}

void DbConnection::failConnect(MYSQL *mysql) const
{
    const ClientLibrary &client = clientLibrary();
    const unsigned int code = client.mysql_errno(mysql);
    QString detail = clientText(client.mysql_error(mysql));
    client.mysql_close(mysql);

    unwatchSocket();
    const QString server = serverName();
    if (WaitControl *control = WaitControl::current(); control && control->stopped())
        throw brokenOff(server);
    if (ClearTextLogin::refused())
        throw AppError(QStringLiteral("The database server %1 asked for the password in clear text on an "
                                      "unencrypted connection; it was not sent")
                           .arg(server));
    if (code == CR_PLUGIN_NOT_ALLOWED)
        throw AppError(QStringLiteral("The database server %1 asked for a login method that would send the "
                                      "password in clear text; it was not sent")
                           .arg(server));
    if (code != CR_SSL_CONNECTION_ERROR)
        throw AppError(detail);
    const QLatin1String tlsPrefix("TLS/SSL error: ");
    if (detail.startsWith(tlsPrefix))
        detail.remove(0, tlsPrefix.size());
    if (detail.contains(QLatin1String("does not support it")))
        throw noEncryption(server, security_.mode);
    if (detail.contains(QLatin1String("Validation of SSL server certificate failed")))
        throw AppError(QStringLiteral("The certificate of the database server %1 is not issued for the host "
                                      "name \"%2\"")
                           .arg(server, host_));
    if (detail.contains(QLatin1String("Unable to get server certificate")))
        throw AppError(QStringLiteral("The database server %1 sent no certificate").arg(server));
    if (verifies(security_.mode))
        throw AppError(QStringLiteral("The certificate of the database server %1 is not trusted: %2")
                           .arg(server, detail));
    throw AppError(
        QStringLiteral("The encrypted connection to the database server %1 failed: %2").arg(server, detail));
}

void DbConnection::connect()
{
    if (mysql_)
        return;
    // Rather than a login with no password, which the server would refuse in other words.
    if (passwordUsed_)
        throw AppError(QStringLiteral("The password for the database server %1 was used up by the last "
                                      "connection and not set again")
                           .arg(serverName()));
    if (verifies(security_.mode) && !security_.caFile.isEmpty() && !QFileInfo(security_.caFile).isReadable())
        throw AppError(
            QStringLiteral("Cannot read the certificate authorities file \"%1\"").arg(security_.caFile));
    MYSQL *mysql = clientLibrary().mysql_init(nullptr);
    if (!mysql)
        throw AppError(QStringLiteral("Out of memory"));

    // "localhost" would otherwise mean the local socket.
    unsigned int protocol = MYSQL_PROTOCOL_TCP;
    clientLibrary().mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    // Without these the client waits as long as the system's TCP timeouts allow.
    unsigned int connectTimeout = unsigned(connectTimeout_);
    unsigned int readTimeout = unsigned(readTimeout_);
    unsigned int writeTimeout = unsigned(writeTimeout_);
    clientLibrary().mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    clientLibrary().mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    clientLibrary().mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    clientLibrary().mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "cp1250");
    // A server must not be able to ask us for a local file.
    unsigned int localInfile = 0;
    clientLibrary().mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    applyTransportSecurity(mysql);
    if (WaitControl *control = WaitControl::current()) {
        if (control->stopped()) {
            clientLibrary().mysql_close(mysql);
            throw brokenOff(serverName());
        }
        clientLibrary().mysql_optionsv(mysql, MARIADB_OPT_IO_WAIT, &waitForServer);
    }

    const QByteArray host = host_.toUtf8();
    const QByteArray user = Cp1250::encode(user_);
    QByteArray password = Cp1250::encode(password_);
    const QByteArray database = Cp1250::encode(database_);
    ClearTextLogin::reset();
    MYSQL *connected = clientLibrary().mysql_real_connect(
        mysql, host.constData(), user.constData(), password.constData(),
        database.isEmpty() ? nullptr : database.constData(), unsigned(port_), nullptr, 0);
    wipe(password);
    wipe(password_);
    passwordUsed_ = true;
    // The client library keeps a copy for logging in anew, which we never ask of it.
    if (mysql->passwd)
        std::memset(mysql->passwd, 0, std::strlen(mysql->passwd));
    if (!connected)
        failConnect(mysql);
    // Required and VerifyCa: the library went on without TLS where the server offers none.
    if (security_.mode != SslMode::Disabled && security_.mode != SslMode::Preferred &&
        !clientLibrary().mysql_get_ssl_cipher(mysql)) {
        clientLibrary().mysql_close(mysql);
        unwatchSocket();
        throw noEncryption(serverName(), security_.mode);
    }
    mysql_ = mysql;
    // From here on a cancel also ends the waits of the TLS layer, by shutting the socket down.
    if (WaitControl *control = WaitControl::current())
        control->watch(int(clientLibrary().mysql_get_socket(mysql)));
}

void DbConnection::joinCurrentWork()
{
    if (WaitControl *control = WaitControl::current(); control && mysql_)
        control->watch(int(clientLibrary().mysql_get_socket(mysql_)));
}

void DbConnection::disconnect()
{
    if (!mysql_)
        return;
    // Closing the client first detaches the open statements, so closing the queries afterwards
    // frees them without draining unread rows from a server that may be dead or hung.
    clientLibrary().mysql_close(std::exchange(mysql_, nullptr));
    unwatchSocket();
    for (DbQuery *query : queries_)
        query->close();
}

void DbConnection::attach(DbQuery *query)
{
    queries_.push_back(query);
}

void DbConnection::detach(DbQuery *query)
{
    queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}
