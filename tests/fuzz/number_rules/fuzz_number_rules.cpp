// Integer test, integer conversion and check digit on arbitrary text: they must agree with each
// other, with a plain decimal parser, and never throw where the rules say they cannot.
#include "core/AppError.h"
#include "resolve/NumberRules.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

std::optional<int> convert(const QString &text)
{
    try {
        return toInteger(text);
    } catch (const AppError &e) {
        if (e.message() != QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"))
            fail("wrong conversion message", text);
        return std::nullopt;
    }
}

// Blanks, an optional sign and decimal digits only: then strtoll is the reference.
std::optional<long long> plainDecimal(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    std::string ascii;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ascii += char(text[i++].unicode());
    const qsizetype digits = i;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        ascii += char(text[i].unicode());
    }
    if (digits == text.size())   // strtoll saturates beyond 64 bits, still out of range
        return std::nullopt;
    return std::strtoll(ascii.c_str(), nullptr, 10);
}

// The first byte picks how the rest becomes text: Latin-1 bytes (so the dictionary's pieces land
// as they are), bytes mapped onto the characters that matter, or raw UTF-16.
QString textOf(const std::uint8_t *data, size_t size)
{
    if (size == 0)
        return QString();
    QString text;
    switch (data[0] % 3) {
    case 0: text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)); break;
    case 1: {
        static const char16_t alphabet[] = u" +-$xX0123456789abcdefABCDEFg\t\u00A0\uFF11";
        constexpr size_t n = sizeof alphabet / sizeof alphabet[0] - 1;
        for (size_t i = 1; i < size; ++i)
            text += QChar(alphabet[data[i] % n]);
        break;
    }
    default:
        for (size_t i = 1; i + 1 < size; i += 2)
            text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
        break;
    }
    return text;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QString text = textOf(data, size);

    const bool integer = isInteger(text);
    const std::optional<int> value = convert(text);
    if (integer != value.has_value())
        fail("JeCislo and StrToInt disagree", text);
    if (value && convert(QString::number(*value)) != value)
        fail("value does not survive printing", text);
    if (const std::optional<long long> reference = plainDecimal(text)) {
        const bool inRange = *reference >= INT32_MIN && *reference <= INT32_MAX;
        if (integer != inRange || (value && *value != *reference))
            fail("decimal differs from strtoll", text);
    }

    // isCompanyNumber throws only for a non-digit among the first seven of eight characters.
    bool sevenDigits = text.size() == 8;
    for (qsizetype i = 0; sevenDigits && i < 7; ++i)
        sevenDigits = text[i] >= u'0' && text[i] <= u'9';
    try {
        const bool passes = isCompanyNumber(text);
        if (passes && text.size() != 8)
            fail("OverIco passed a text that is not 8 long", text);
        if (text.size() == 8 && !sevenDigits)
            fail("OverIco did not throw on a non-digit", text);
    } catch (const AppError &) {
        if (sevenDigits || text.size() != 8)
            fail("OverIco threw on a text it must accept", text);
    }

    // The year rule throws only when the prefix is no integer.
    if (text.size() == 10 && integer) {
        for (const bool four : {false, true}) {
            try {
                yearRuleHolds(text, four, QDate(2024, 6, 15));
            } catch (const AppError &) {
                if (isInteger(text.left(four ? 4 : 2)))
                    fail("year rule threw on an integer prefix", text);
            }
        }
    }
    return 0;
}
