/*
 * Accumulates digits in a 64-bit value and checks the limit after each one, so the accumulator
 * cannot overflow however long the text is.
 */
#include "IniInteger.h"

#include <cstdint>

namespace IniInteger {

std::optional<int> parse(QStringView text)
{
    // A bare "0x" is too short for this branch and falls through to the decimal rule, where the
    // "x" rejects it.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        std::uint64_t value = 0;
        for (const QChar c : text.sliced(2)) {
            const char16_t u = c.unicode();
            int digit;
            if (u >= '0' && u <= '9')
                digit = u - '0';
            else if (u >= 'a' && u <= 'f')
                digit = u - 'a' + 10;
            else if (u >= 'A' && u <= 'F')
                digit = u - 'A' + 10;
            else
                return std::nullopt;
            value = value * 16 + digit;
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // The bit pattern is kept and not the magnitude: "0x80000000" gives -2147483648.
        return static_cast<int>(static_cast<std::uint32_t>(value));
    }

    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        value = value * 10 + (u - '0');
        // The limit is one above the largest int so that "-2147483648" gets through; an unsigned
        // "2147483648" is turned away once the sign is known.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<int>(value);
}

}   // namespace IniInteger
