#pragma once

#include "TransportSecurity.h"

#include <QString>
#include <vector>

class DbQuery;
struct st_mysql;

// One MariaDB/MySQL client connection; the program only reads through it.
//
// The coordinates (host, port, database, user, password) are set while disconnected; the first
// query opened on the connection connects it, and disconnect() closes it together with every
// query still open on it. Always TCP, "localhost" included, in the cp1250 character set: every
// text crosses the connection through core/Cp1250.h. No option files are read and the server
// may not ask for local files.
//
// The connection is encrypted as the transport security says (TLS whenever the server offers it
// unless told otherwise). Logins that would send the password itself are allowed only on an
// encrypted connection; every other login proves the password without sending it.
//
// The password is only handed to the client library when connecting: there is no getter, and
// no message made here contains it. It is overwritten in memory once a connection has been tried
// (ours and the client library's copy alike), so connecting again needs it set again. Errors are AppError carrying the client's message, or ours
// where it would not tell a user what went wrong (a refused certificate, a missing TLS).
class DbConnection {
public:
    // Bounds on waiting for the server, in seconds. A server that accepts the TCP connection and
    // never answers fails connect() after kConnectTimeout; one that stops answering during a
    // statement fails it after kReadTimeout, one that stops reading after kWriteTimeout.
    static constexpr int kConnectTimeout = 5;
    static constexpr int kReadTimeout = 30;
    static constexpr int kWriteTimeout = 30;

    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Only while disconnected; changing a live connection is a programming error (AppError).
    void setHostName(const QString &host);
    void setPort(int port);
    void setDatabase(const QString &database);
    void setUser(const QString &user);
    void setPassword(const QString &password);
    void setTransportSecurity(const TransportSecurity &security);
    // The bounds above are the defaults; tests shorten them.
    void setTimeouts(int connectSeconds, int readSeconds, int writeSeconds);

    const QString &hostName() const { return host_; }
    int port() const { return port_; }
    const QString &database() const { return database_; }
    const QString &user() const { return user_; }

    const TransportSecurity &transportSecurity() const { return security_; }

    bool connected() const { return mysql_ != nullptr; }
    // The TLS cipher of the live connection; empty when disconnected or plain.
    QString cipher() const;
    // Does nothing when connected.
    void connect();
    // Closes every open query on the connection, then the connection. Does nothing when
    // disconnected. Never waits for the server, even a dead or hung one.
    void disconnect();
    // For a live connection that a later piece of work takes up on another thread: from now on
    // that thread's WaitControl breaks off its waits, those of the TLS layer included. Does
    // nothing when disconnected or without a control.
    void joinCurrentWork();

private:
    friend class DbQuery;
    st_mysql *handle() const { return mysql_; }
    void attach(DbQuery *query);
    void detach(DbQuery *query);
    void requireDisconnected() const;
    void applyTransportSecurity(st_mysql *mysql) const;
    [[noreturn]] void failConnect(st_mysql *mysql) const;
    QString serverName() const;

    st_mysql *mysql_ = nullptr;
    std::vector<DbQuery *> queries_;
    QString host_;
    int port_ = 0;
    QString database_;
    QString user_;
    QString password_;
    bool passwordUsed_ = false;   // wiped by a connect; connecting again needs it set again
    TransportSecurity security_;
    int connectTimeout_ = kConnectTimeout;
    int readTimeout_ = kReadTimeout;
    int writeTimeout_ = kWriteTimeout;
};
