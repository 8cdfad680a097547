#pragma once

#include <QString>
#include <functional>

class SettingsStore;
class DbConnection;
class DbQuery;

// The two-stage routing: connect to the directory named in the settings ("LogOn"), read the
// configured company's row from `firmy`, and point the same connection at that company's own
// database. Nothing is cached: every routing reads the settings and asks the directory again.
class Routing {
public:
    // The directory host when the settings name none. An installation writes "IP".
    static constexpr const char *kDefaultHost = "localhost";
    static constexpr const char *kDefaultUser = "aujczrwpung";
    static constexpr const char *kDefaultDatabase = "brinol";
    static constexpr int kDefaultPort = 3306;

    enum class Outcome { Routed, CompanyMissing };

    Routing(SettingsStore &storage, DbConnection &connection);

    // Routes the connection for a company's documents. `company` receives the configured company
    // number (the main form's `companyNumber`). With no directory row, onMissing runs (the settings
    // dialog for a new company number) and the outcome is CompanyMissing; the connection then
    // stays connected to the directory. Errors (server, login, statement, port text) throw.
    Outcome route(DbQuery &query, QString &company, const std::function<void()> &onMissing);

private:
    DbConnection &connection_;
    SettingsStore &storage_;
};
