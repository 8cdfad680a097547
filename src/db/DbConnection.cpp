#include "DbConnection.h"

#include "ClientText.h"
#include "DbQuery.h"
#include "core/AppError.h"
#include "core/Cp1250.h"

#include "ClientLibrary.h"

#include <algorithm>
#include <utility>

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
    password_ = password;
}

void DbConnection::setTimeouts(int connectSeconds, int readSeconds, int writeSeconds)
{
    requireDisconnected();
    connectTimeout_ = connectSeconds;
    readTimeout_ = readSeconds;
    writeTimeout_ = writeSeconds;
}

void DbConnection::connect()
{
    if (mysql_)
        return;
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

    const QByteArray host = host_.toUtf8();
    const QByteArray user = Cp1250::encode(user_);
    QByteArray password = Cp1250::encode(password_);
    const QByteArray database = Cp1250::encode(database_);
    MYSQL *connected = clientLibrary().mysql_real_connect(
        mysql, host.constData(), user.constData(), password.constData(),
        database.isEmpty() ? nullptr : database.constData(), unsigned(port_), nullptr, 0);
    password.fill('\0');
    if (!connected) {
        const QString message = clientText(clientLibrary().mysql_error(mysql));
        clientLibrary().mysql_close(mysql);
        throw AppError(message);
    }
    mysql_ = mysql;
}

void DbConnection::disconnect()
{
    if (!mysql_)
        return;
    // Closing the client first detaches the open statements, so closing the queries afterwards
    // frees them without draining unread rows from a server that may be dead or hung.
    clientLibrary().mysql_close(std::exchange(mysql_, nullptr));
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
