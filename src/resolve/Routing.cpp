#include "Routing.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "resolve/NumberRules.h"
#include "settings/SettingsStore.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "settings/StoredKeys.h"

#include <QDir>
#include <optional>

namespace {

// A port as TCP knows it; the client library would quietly take 0 for 3306 and 70000 for 4464.
int checkedPort(int port, const QString &source)
{
    if (port < 1 || port > 65535)
        throw AppError(QStringLiteral("Invalid port %1 in %2: a port is a number from 1 to 65535")
                           .arg(port)
                           .arg(source));
    return port;
}

// The "LogOn" keys of the transport security; they apply to the company connection too.
TransportSecurity readTransportSecurity(const SettingsStore &storage)
{
    const QString modeText = storage.readString(StoredKeys::kSslMode, QString());
    const std::optional<SslMode> mode = sslModeFromText(modeText);
    if (!mode)
        throw AppError(QStringLiteral("Unknown value \"%1\" of LogOn/SslMode: DISABLED, PREFERRED, REQUIRED, "
                                      "VERIFY_CA or VERIFY_IDENTITY")
                           .arg(modeText));
    TransportSecurity security{*mode, storage.readString(StoredKeys::kSslCa, QString()).trimmed()};
    if (!security.caFile.isEmpty())
        security.caFile = QDir(executableFolder()).absoluteFilePath(security.caFile);
    return security;
}

}   // namespace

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
        connection_.setPort(checkedPort(storage_.readInteger(StoredKeys::kPort, kDefaultPort),
                                        QStringLiteral("LogOn/SQLport")));
        connection_.setTransportSecurity(readTransportSecurity(storage_));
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
    if (companyHost.trimmed().isEmpty())
        throw AppError(
            QStringLiteral("The directory names no host for company %1 (firmy.host)").arg(company));
    connection_.setHostName(companyHost);
    connection_.setPassword(companyPassword);
    connection_.setUser(companyUser);
    connection_.setDatabase(companyDatabase);
    connection_.setPort(checkedPort(toInteger(companyPort), QStringLiteral("firmy.port")));
    return Outcome::Routed;
}
