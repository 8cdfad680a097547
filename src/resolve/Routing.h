#pragma once

#include "db/TransportSecurity.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class SettingsStore;
class DbConnection;
class DbQuery;

// Where a database server is and how to log in to it.
struct ServerCoordinates {
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
    TransportSecurity security;

    ServerCoordinates() = default;
    ServerCoordinates(const ServerCoordinates &) = default;
    ServerCoordinates &operator=(const ServerCoordinates &) = default;
    // The password is overwritten when its last holder goes.
    ~ServerCoordinates();

    void applyTo(DbConnection &connection) const;
};

// The two-stage routing: connect to the directory named in the settings ("LogOn"), read the
// configured company's row from `firmy`, and point the same connection at that company's own
// database. Nothing is cached: every routing reads the settings and asks the directory again.
//
// The two stages may run on different threads: plan() reads the settings where they live, and
// toCompany() talks to the servers wherever the work runs.
class Routing {
public:
    // The directory host when the settings name none. An installation writes "IP".
    static constexpr const char *kDefaultHost = "localhost";
    static constexpr const char *kDefaultUser = "aujczrwpung";
    static constexpr const char *kDefaultDatabase = "brinol";
    static constexpr int kDefaultPort = 3306;

    // How long one lookup may wait for its servers, all waits together ("LogOn"/"Timeout").
    static constexpr int kDefaultTimeout = 20;
    static constexpr int kMinTimeout = 5;
    static constexpr int kMaxTimeout = 600;

    enum class Outcome { Routed, CompanyMissing };

    // One reading of the settings: the directory, the configured company, the deadline.
    struct Plan {
        ServerCoordinates directory;
        QString company;
        int timeoutSeconds = kDefaultTimeout;
        std::chrono::milliseconds deadline() const { return std::chrono::seconds(timeoutSeconds); }
    };

    Routing(SettingsStore &storage, DbConnection &connection);

    // Reads the plan. Errors (port or mode text) throw.
    static Plan plan(SettingsStore &storage);
    // Asks the directory for the planned company's row and leaves the connection (disconnected)
    // pointed at the company's database: its coordinates, whose password only the connection
    // keeps; nothing when the directory has no row, the connection then still connected to the
    // directory. Errors (server, login, statement, port) throw.
    static std::optional<ServerCoordinates> toCompany(const Plan &plan, DbConnection &connection,
                                                      DbQuery &query);

    // Routes the connection for a company's documents. `company` receives the configured company
    // number (the main form's `companyNumber`). With no directory row, onMissing runs (the settings
    // dialog for a new company number) and the outcome is CompanyMissing; the connection then
    // stays connected to the directory. Errors (server, login, statement, port text) throw.
    Outcome route(DbQuery &query, QString &company, const std::function<void()> &onMissing);

    // A `firmy` row's columns as the company's coordinates, with the directory's transport
    // security. A blank host or a port that is no number from 1 to 65535 throws AppError naming
    // the column. Pure: no connection, no settings.
    struct CompanyRow {
        QString host, port, database, user, password;
    };
    static ServerCoordinates companyCoordinates(const QString &company, const CompanyRow &row,
                                                const TransportSecurity &security);

    // The message of a lookup that ran past its deadline.
    static QString deadlineMessage(int timeoutSeconds);

private:
    DbConnection &connection_;
    SettingsStore &storage_;
};
