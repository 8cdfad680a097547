/*
 * Points a database connection at the configured company's own database, in two stages. plan()
 * gathers and checks the directory's coordinates, the company number and the timeout from the
 * settings; toCompany() applies those coordinates, reads the company's row from firmy and replaces
 * them with the ones companyCoordinates() builds from that row. route() runs both stages in a row
 * on the connection it was constructed with. A company without a row is reported as a result,
 * while a bad port, an unknown SSL mode or a blank host throws AppError.
 */
#include "Routing.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "resolve/NumberRules.h"
#include "settings/SettingsStore.h"
#include "core/AppError.h"
#include "core/DataFolder.h"
#include "core/Wipe.h"
#include "settings/StoredKeys.h"

#include <QDir>
#include <algorithm>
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
    // The keys are read within the section in force, so plan() calls this while its LogOn section
    // is still in scope.
    const QString modeText = storage.readString(StoredKeys::kSslMode, QString());
    const std::optional<SslMode> mode = sslModeFromText(modeText);
    // Unknown text throws instead of quietly falling back to a mode with less protection.
    if (!mode)
        throw AppError(QStringLiteral("Unknown value \"%1\" of LogOn/SslMode: DISABLED, PREFERRED, REQUIRED, "
                                      "VERIFY_CA or VERIFY_IDENTITY")
                           .arg(modeText));
    TransportSecurity security{*mode, storage.readString(StoredKeys::kSslCa, QString()).trimmed()};
    // A relative path counts from the data folder and an absolute one stays as it is. An empty
    // path is left alone, because absoluteFilePath() would turn it into the folder itself.
    if (!security.caFile.isEmpty())
        security.caFile = QDir(dataFolder()).absoluteFilePath(security.caFile);
    return security;
}

}   // namespace

ServerCoordinates::~ServerCoordinates()
{
    wipe(password);
}

void ServerCoordinates::applyTo(DbConnection &connection) const
{
    connection.setHostName(host);
    connection.setPassword(password);
    connection.setUser(user);
    connection.setDatabase(database);
    connection.setPort(port);
    connection.setTransportSecurity(security);
}

Routing::Routing(SettingsStore &storage, DbConnection &connection) :
    connection_(connection), storage_(storage)
{}

Routing::Plan Routing::plan(SettingsStore &storage)
{
    // The directory's coordinates and the company come from one reading of the file.
    const SettingsStore::Snapshot reading(storage);
    Plan plan;
    {
        // Scoped to this block, so the LogOn section ends before the dialog's section begins.
        const SettingsStore::Section logOn(storage, StoredKeys::kLogOnSection);
        ServerCoordinates &directory = plan.directory;
        directory.host = storage.readString(StoredKeys::kHost, QString::fromLatin1(kDefaultHost));
        directory.password = storage.readString(StoredKeys::kPassword, QString());
        directory.user = storage.readString(StoredKeys::kUser, QString::fromLatin1(kDefaultUser));
        directory.database = storage.readString(StoredKeys::kDatabase, QString::fromLatin1(kDefaultDatabase));
        directory.port = checkedPort(storage.readInteger(StoredKeys::kPort, kDefaultPort),
                                     QStringLiteral("LogOn/SQLport"));
        directory.security = readTransportSecurity(storage);
        // A timeout out of range is pulled to the nearest limit, where a bad port throws: 2
        // becomes 5 and 1000 becomes 600.
        plan.timeoutSeconds =
            std::clamp(storage.readInteger(StoredKeys::kTimeout, kDefaultTimeout), kMinTimeout, kMaxTimeout);
    }
    {
        const SettingsStore::Section dialog(storage, StoredKeys::kDialogSection);
        plan.company = storage.readString(StoredKeys::kCompanyNumber, QString());
    }
    return plan;
}

std::optional<ServerCoordinates> Routing::toCompany(const Plan &plan, DbConnection &connection,
                                                    DbQuery &query)
{
    // Whatever is open on the connection closes here.
    connection.disconnect();
    plan.directory.applyTo(connection);

    // The company's row; the number is only ever a bound value.
    query.close();
    query.setSQL(
        QStringLiteral("select host, port, `database`, user_android, pass_android from firmy where ico = ?"));
    query.setParams({plan.company});
    query.open();
    // An unknown company is an ordinary outcome, not an exception, so the caller can open the
    // settings dialog for another number.
    if (query.isEmpty()) {
        query.close();
        return std::nullopt;
    }

    // The row's texts are taken out before the query closes and the connection leaves the
    // directory.
    CompanyRow row{query.asText("host"), query.asText("port"), query.asText("database"),
                   query.asText("user_android"), query.asText("pass_android")};
    query.close();
    connection.disconnect();
    // A blank host or bad port throws here, before any of the company's coordinates reach the
    // connection, so a bad row cannot leave it half set.
    ServerCoordinates company = companyCoordinates(plan.company, row, plan.directory.security);
    // Wiped only once companyCoordinates() has taken the password over; any earlier and the
    // company's login would lack it.
    wipe(row.password);
    company.applyTo(connection);
    // The connection holds the only copy from here on; nobody asks the caller for it.
    wipe(company.password);
    // These coordinates still tell host, port, database and user, but their password is gone, so
    // they cannot serve for another login.
    return company;
}

ServerCoordinates Routing::companyCoordinates(const QString &company, const CompanyRow &row,
                                              const TransportSecurity &security)
{
    // Trimming serves the test only; a host that passes is kept exactly as the row gives it.
    if (row.host.trimmed().isEmpty())
        throw AppError(
            QStringLiteral("The directory names no host for company %1 (firmy.host)").arg(company));
    ServerCoordinates coordinates;
    coordinates.host = row.host;
    // toInteger() first refuses text such as "33o6", then checkedPort() refuses numbers such as 0
    // or 70000. Hexadecimal text is accepted too: "$CEA" is port 3306.
    coordinates.port = checkedPort(toInteger(row.port), QStringLiteral("firmy.port"));
    coordinates.database = row.database;
    coordinates.user = row.user;
    coordinates.password = row.password;
    coordinates.security = security;
    return coordinates;
}

Routing::Outcome Routing::route(DbQuery &query, QString &company, const std::function<void()> &onMissing)
{
    // Closed before the settings are read, so a plan that throws does not leave the previous
    // company's database connected.
    connection_.disconnect();
    const Plan planned = plan(storage_);
    // Set before the directory is asked, so the caller has the configured number even when its row
    // is missing or the server fails.
    company = planned.company;
    if (!toCompany(planned, connection_, query)) {
        // The callback is optional; the outcome reports the missing company either way.
        if (onMissing)
            onMissing();
        return Outcome::CompanyMissing;
    }
    return Outcome::Routed;
}

QString Routing::deadlineMessage(int timeoutSeconds)
{
    return QStringLiteral("Database server did not answer within %1 s").arg(timeoutSeconds);
}
