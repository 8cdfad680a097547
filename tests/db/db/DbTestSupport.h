/*
 * Points a DbConnection at a seeded test server and checks the errors that come out of it. The
 * directory and company helpers pick their credentials from the seed data and hand them to
 * pointAt, which calls setters and does not connect. errorOf turns a thrown AppError into its
 * text, which expectNoPassword can then search.
 */
#pragma once

#include "MariaDbServer.h"
#include "SeedData.h"
#include "core/AppError.h"
#include "db/DbConnection.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>

namespace dbtest {

// The port is taken from the server, while the host can vary, so that a test can reach one server
// under another name.
inline void pointAt(DbConnection &connection, const mvtest::MariaDbServer &server, const char *database,
                    const char *user, const char *password, const QString &host = QStringLiteral("127.0.0.1"))
{
    connection.setHostName(host);
    connection.setPort(server.port());
    connection.setDatabase(QString::fromUtf8(database));
    connection.setUser(QString::fromUtf8(user));
    connection.setPassword(QString::fromUtf8(password));
}

inline void pointAtDirectory(DbConnection &connection, const mvtest::MariaDbServer &server,
                             const QString &host = QStringLiteral("127.0.0.1"))
{
    pointAt(connection, server, seed::kDirectoryDatabase, seed::kDirectoryUser, seed::kDirectoryPassword,
            host);
}

inline void pointAtCompany(DbConnection &connection, const mvtest::MariaDbServer &server,
                           const seed::Company &company)
{
    pointAt(connection, server, company.database, company.user, company.password);
}

// The message of the AppError that action throws; a test failure when it throws none.
inline QString errorOf(const std::function<void()> &action)
{
    try {
        // An exception of another type is not caught here and goes on to the caller.
        action();
    } catch (const AppError &error) {
        return error.message();
    }
    // ADD_FAILURE records the failure without leaving the function, so the caller goes on with an
    // empty string.
    ADD_FAILURE() << "no AppError was thrown";
    return {};
}

// Every password the seed data knows, none of which may ever show in a message.
inline const char *const kAllPasswords[] = {
    seed::kDirectoryPassword,
    seed::kCompanyA.password,
    seed::kCompanyB.password,
    seed::kWrongPassword,
};

inline void expectNoPassword(const QString &message, const char *extra = nullptr)
{
    for (const char *password : kAllPasswords)
        EXPECT_FALSE(message.contains(QString::fromUtf8(password))) << message.toStdString();
    // For a password that a test chose itself and that kAllPasswords does not hold.
    if (extra) {
        EXPECT_FALSE(message.contains(QString::fromUtf8(extra))) << message.toStdString();
    }
}

}   // namespace dbtest
