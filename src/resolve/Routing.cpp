#include "Routing.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "resolve/NumberRules.h"
#include "settings/SettingsStore.h"

#include <optional>

Routing::Routing(SettingsStore &storage, DbConnection &connection) : connection_(connection), storage_(storage) {}

Routing::Outcome Routing::route(DbQuery &query, QString &company, const std::function<void()> &onMissing)
{
    // 1. Whatever is open on the shared connection (the partner list too) closes here.
    connection_.disconnect();

    // 2. The directory. Its coordinates and the company (step 3) come from one reading of the file.
    std::optional<SettingsStore::Snapshot> reading(std::in_place, storage_);
    storage_.setIniSection(QStringLiteral("LogOn"));
    const QString host = storage_.readString(QStringLiteral("IP"), QString::fromLatin1(kDefaultHost));
    const QString password = storage_.readString(QStringLiteral("Password"), QString());
    const QString user = storage_.readString(QStringLiteral("User"), QString::fromLatin1(kDefaultUser));
    const QString database = storage_.readString(QStringLiteral("Database"), QString::fromLatin1(kDefaultDatabase));
    const int port = storage_.readInteger(QStringLiteral("SQLport"), kDefaultPort);
    storage_.setIniSection(QString());
    connection_.setHostName(host);
    connection_.setPassword(password);
    connection_.setUser(user);
    connection_.setDatabase(database);
    connection_.setPort(port);

    // 3. The configured company.
    storage_.setIniSection(QStringLiteral("TForm4"));
    company = storage_.readString(QStringLiteral("Edit1_Text"), QString());
    storage_.setIniSection(QString());
    reading.reset();

    // 4. Its row; the number is only ever a bound value.
    query.close();
    query.setSQL(QStringLiteral("select host, port, `database`, user_android, pass_android from firmy where ico = ?"));
    query.setParams({company});
    query.open();

    // 5. Not in the directory.
    if (query.isEmpty()) {
        query.close();
        if (onMissing)
            onMissing();
        return Outcome::CompanyMissing;
    }

    // 6. Re-point the connection at the company's database.
    const QString companyHost = query.asText("host");
    const QString companyUser = query.asText("user_android");
    const QString companyPassword = query.asText("pass_android");
    const QString companyPort = query.asText("port");
    const QString companyDatabase = query.asText("database");
    query.close();
    connection_.disconnect();
    connection_.setHostName(companyHost);
    connection_.setPassword(companyPassword);
    connection_.setUser(companyUser);
    connection_.setDatabase(companyDatabase);
    connection_.setPort(toInteger(companyPort));
    return Outcome::Routed;
}
