// A directory row as a hostile or broken directory may hold it: the coordinates come out with a
// host and a TCP port, the other columns untouched, or the one error that names the column.
#include "FuzzCheck.h"
#include "core/AppError.h"
#include "resolve/Routing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Five columns separated by NUL bytes, as UTF-8.
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const auto column = [&](qsizetype i) {
        return i < parts.size() ? QString::fromUtf8(parts[i]) : QString();
    };
    const Routing::CompanyRow row{column(0), column(1), column(2), column(3), column(4)};
    const TransportSecurity security{SslMode::VerifyIdentity, QStringLiteral("ca.pem")};
    const QString company = QStringLiteral("27082440");
    try {
        const ServerCoordinates got = Routing::companyCoordinates(company, row, security);
        CHECK(!got.host.trimmed().isEmpty());
        CHECK(got.host == row.host && got.database == row.database && got.user == row.user &&
              got.password == row.password);
        CHECK(got.port >= 1 && got.port <= 65535);
        CHECK(got.security.mode == security.mode && got.security.caFile == security.caFile);
    } catch (const AppError &e) {
        const QString &m = e.message();
        CHECK(m == QStringLiteral("The directory names no host for company 27082440 (firmy.host)") ||
              m.endsWith(QStringLiteral(" is not a valid integer value")) ||
              (m.startsWith(QStringLiteral("Invalid port ")) &&
               m.endsWith(QStringLiteral(" in firmy.port: a port is a number from 1 to 65535"))));
        // Built from the company, the port column and its number only: never from the password.
        CHECK(m.size() <= 80 + row.port.size());
    }
    return 0;
}
