/*
 * Converts between transport modes and their setting names, using one table for both directions so
 * that a written name reads back as the same mode.
 */
#include "TransportSecurity.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<SslMode, const char *>, 5> kNames{{
    {SslMode::Disabled, "DISABLED"},
    {SslMode::Preferred, "PREFERRED"},
    {SslMode::Required, "REQUIRED"},
    {SslMode::VerifyCa, "VERIFY_CA"},
    {SslMode::VerifyIdentity, "VERIFY_IDENTITY"},
}};

}   // namespace

std::optional<SslMode> sslModeFromText(const QString &text)
{
    const QString name = text.trimmed();
    // Text of nothing but spaces also ends here, having been trimmed first.
    if (name.isEmpty())
        return SslMode::Preferred;
    for (const auto &[mode, spelling] : kNames)
        if (name.compare(QLatin1String(spelling), Qt::CaseInsensitive) == 0)
            return mode;
    return std::nullopt;
}

QString sslModeText(SslMode mode)
{
    for (const auto &[each, spelling] : kNames)
        if (each == mode)
            return QString::fromLatin1(spelling);
    // Reached only by a value that has no entry in the table.
    return {};
}
