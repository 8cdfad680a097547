/*
 * Tests and converts integers, verifies a company number's check digit and compares an invoice
 * number's prefix with this year and last. Integer conversion goes through parse(), which returns
 * nothing for bad text; toInteger() turns that into an exception, and the check-digit and year
 * rules let it pass to their caller.
 */
#include "resolve/NumberRules.h"

#include "core/AppError.h"

#include <cstdint>
#include <optional>

namespace {

// Only ASCII digits and letters count; -1 marks anything else and ends the number.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isDecimalDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The one parser behind isInteger and toInteger, so the two can never disagree.
std::optional<std::int32_t> parse(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    if (i == n)
        return std::nullopt;

    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    // The prefix follows the sign, so "-$10" gives -16.
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    const qsizetype firstDigit = i;
    if (hex) {
        std::uint32_t value = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int d = hexValue(text[i]);
            if (d < 0)
                break;
            // Leading zeros are not counted: "$000000001" passes with nine digits, "$100000000"
            // fails. Refusing the ninth significant digit before the shift keeps the value within
            // 32 bits.
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            value = (value << 4) | std::uint32_t(d);
        }
        // Refuses a bare prefix such as "0x" as well as trailing characters, blanks included.
        if (i == firstDigit || i != n)
            return std::nullopt;
        // Eight digits with the top bit set wrap to a negative value; "-" negates modulo 2^32.
        if (negative)
            value = 0u - value;
        // "$FFFFFFFF" becomes -1 and "-$FFFFFFFF" becomes 1.
        return static_cast<std::int32_t>(value);
    }

    constexpr std::int64_t limit = std::int64_t(INT32_MAX) + 1;   // the magnitude of INT32_MIN
    std::int64_t value = 0;
    for (; i < n && isDecimalDigit(text[i]); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Tested at every digit, so the 64-bit value cannot overflow however long the text is.
        // 2147483648 still passes here, because a minus sign makes it valid.
        if (value > limit)
            return std::nullopt;
    }
    if (i == firstDigit || i != n)
        return std::nullopt;
    if (negative)
        return static_cast<std::int32_t>(-value);
    // Without a minus sign, 2147483648 is one too large.
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}   // namespace

bool isInteger(const QString &text)
{
    return parse(text).has_value();
}

int toInteger(const QString &text)
{
    if (const auto value = parse(text))
        return *value;
    throw AppError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
}

bool isCompanyNumber(const QString &text)
{
    if (text.size() != 8)
        return false;
    int sum = 0;
    // The weights run from 8 down to 2. For 12345679 the sum is 8+14+18+20+20+18+14 = 112, the
    // remainder 2 and the check digit 11-2 = 9, which matches.
    for (int i = 0; i < 7; ++i)
        sum += (8 - i) * toInteger(QString(text[i]));
    // The difference lies between 1 and 11, and its last digit counts: 10 gives "0" and 11 gives
    // "1".
    const QString check = QString::number(11 - sum % 11);
    return text[7] == check.back();
}

bool yearRuleHolds(const QString &text, bool fourDigitYears, const QDate &today)
{
    // In 2025 the prefixes "25" and "24" pass with two digits, "2025" and "2024" with four.
    const int n = fourDigitYears ? 4 : 2;
    const QString year = today.toString(fourDigitYears ? QStringLiteral("yyyy") : QStringLiteral("yy"));
    const QString prefix = text.left(n);
    if (prefix == year)
        return true;
    // Last year's numbers still count, compared as integers ("08" in 2009 with two digits).
    return toInteger(prefix) == toInteger(year) - 1;
}
