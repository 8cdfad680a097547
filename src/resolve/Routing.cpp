#include "Routing.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "resolve/NumberRules.h"
#include "settings/SettingsStore.h"
#include "settings/StoredKeys.h"

#include <optional>

Routing::Routing(SettingsStore &storage, DbConnection &connection) :
    connection_(connection), storage_(storage)
{}

Routing::Outcome Routing::route(DbQuery &query, QString &company, const std::function<void()> &onMissing)
{
    // 1. Whatever is open on the shared connection (the partner list too) closes here.
    connection_.disconnect();

    // 2. The directory. Its coordinates and the company (step 3) come from one reading of the file.
    std::optional<SettingsStore::Snapshot> reading(std::in_place, storage_);
    {
        const SettingsStore::Section logOn(storage_, StoredKeys::kLogOnSection);
        connection_.setHostName(storage_.readString(StoredKeys::kHost, QString::fromLatin1(kDefaultHost)));
        connection_.setPassword(storage_.readString(StoredKeys::kPassword, QString()));
        connection_.setUser(storage_.readString(StoredKeys::kUser, QString::fromLatin1(kDefaultUser)));
        connection_.setDatabase(
            storage_.readString(StoredKeys::kDatabase, QString::fromLatin1(kDefaultDatabase)));
        connection_.setPort(storage_.readInteger(StoredKeys::kPort, kDefaultPort));
    }

    // 3. The configured company.
    {
        const SettingsStore::Section dialog(storage_, StoredKeys::kDialogSection);
        company = storage_.readString(StoredKeys::kCompanyNumber, QString());
    }
    reading.reset();

    // 4. Its row; the number is only ever a bound value.
    query.close();
    query.setSQL(
        QStringLiteral("select host, port, `database`, user_android, pass_android from firmy where ico = ?"));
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
