/*
 * Checks the rules for integer texts, company numbers and the year at the start of a document
 * number, each from a table of cases. The company number and year rules report bad characters with
 * the same conversion error as toInteger, so the three groups share conversionMessage and
 * thrownMessage. A case expects either a verdict or an error that names the exact piece of text
 * that failed to convert. Texts are UTF-16 literals, which lets the tables hold full-width digits
 * and no-break spaces.
 */
#include "core/AppError.h"
#include "resolve/NumberRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

namespace {

QString conversionMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// The message toInteger / isCompanyNumber / yearRuleHolds threw, or nothing.
template <typename F>
std::optional<QString> thrownMessage(F &&f)
{
    // Only AppError is turned into a result; another exception passes through and fails the test.
    try {
        f();
    } catch (const AppError &e) {
        return e.message();
    }
    // An empty optional equals no message, so a call that should have thrown and did not fails the
    // comparison.
    return std::nullopt;
}

// A case's text for test names and failure output: printable ASCII as it is, the rest as \uXXXX,
// in angle brackets so that blanks show.
std::string label(const char16_t *text)
{
    std::string out = "<";
    for (const char16_t *p = text; *p; ++p) {
        if (*p >= 0x20 && *p < 0x7f) {
            out += char(*p);
        } else {
            // A backslash, "u", four hex digits and the closing zero take 7 bytes; a char16_t
            // cannot need more than four digits.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(*p));
            out += buf;
        }
    }
    return out + '>';
}

struct IntegerCase {
    const char16_t *text;
    std::optional<int> value;   // nothing: not an integer
};

// GoogleTest finds this by argument lookup and shows the text instead of the raw bytes of the
// struct.
void PrintTo(const IntegerCase &c, std::ostream *os)
{
    *os << label(c.text);
}

class IntegerText : public ::testing::TestWithParam<IntegerCase> {};

// isInteger and toInteger must agree on every text: one accepts exactly what the other converts.
TEST_P(IntegerText, TestAndConversionAgree)
{
    const QString text = QString::fromUtf16(GetParam().text);
    const std::optional<int> expected = GetParam().value;
    EXPECT_EQ(isInteger(text), expected.has_value());
    if (expected) {
        EXPECT_EQ(toInteger(text), *expected);
    } else {
        // The error must quote the whole text, blanks and sign included, not the part that failed.
        EXPECT_EQ(thrownMessage([&] { toInteger(text); }), conversionMessage(text));
    }
}

// The limit depends on the sign: 2147483648 is refused, but with a minus it is INT_MIN. Leading
// zeros do not count towards the length, one sign is allowed directly before the digits, and
// digits outside ASCII are refused.
INSTANTIATE_TEST_SUITE_P(
    Decimal, IntegerText,
    ::testing::Values(IntegerCase{u"0", 0}, IntegerCase{u"42", 42},
                      IntegerCase{u"0000000000000123", 123},   // leading zeros
                      IntegerCase{u"2147483647", INT_MAX}, IntegerCase{u"2147483648", std::nullopt},
                      IntegerCase{u"-2147483648", INT_MIN}, IntegerCase{u"-2147483649", std::nullopt},
                      IntegerCase{u"-00002147483648", INT_MIN},
                      IntegerCase{u"99999999999999999999999", std::nullopt},   // far beyond 64 bits too
                      IntegerCase{u"+2147483647", INT_MAX}, IntegerCase{u"-0", 0},
                      IntegerCase{u"+", std::nullopt}, IntegerCase{u"-", std::nullopt},
                      IntegerCase{u"+-1", std::nullopt}, IntegerCase{u"--1", std::nullopt},
                      IntegerCase{u"1-", std::nullopt}, IntegerCase{u"- 42", std::nullopt},
                      IntegerCase{u"4 2", std::nullopt}, IntegerCase{u"1e3", std::nullopt},
                      IntegerCase{u"\uFF11\uFF12", std::nullopt},   // full-width digits
                      IntegerCase{u"\u0661", std::nullopt}));   // Arabic-Indic one

// Plain spaces are skipped in front but refused behind. Tabs, line ends and no-break spaces are
// refused wherever these cases put them.
INSTANTIATE_TEST_SUITE_P(
    Blanks, IntegerText,
    ::testing::Values(IntegerCase{u"", std::nullopt}, IntegerCase{u"   ", std::nullopt},
                      IntegerCase{u"  42", 42}, IntegerCase{u" -7", -7}, IntegerCase{u"42 ", std::nullopt},
                      IntegerCase{u"\t42", std::nullopt}, IntegerCase{u"\u00A042", std::nullopt},
                      IntegerCase{u"42\u00A0", std::nullopt}, IntegerCase{u"42\n", std::nullopt}));

// Up to eight significant digits are read as a 32-bit pattern, so $FFFFFFFF is -1. A minus then
// negates that value: -$FFFFFFFF is 1, while -$80000000 wraps back to INT_MIN. The sign stands
// before the prefix, and the prefix is "$", "x" or "0x" with a single zero.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, IntegerText,
    ::testing::Values(
        IntegerCase{u"$FFFFFFFF", -1}, IntegerCase{u"$80000000", INT_MIN}, IntegerCase{u"$7FFFFFFF", INT_MAX},
        IntegerCase{u"0x7FFFFFFF", INT_MAX}, IntegerCase{u"0X7fffffff", INT_MAX}, IntegerCase{u"x1A", 26},
        IntegerCase{u"X1a", 26}, IntegerCase{u"0x0", 0}, IntegerCase{u"-$1", -1},
        IntegerCase{u"-$FFFFFFFF", 1}, IntegerCase{u"-$80000000", INT_MIN}, IntegerCase{u"+0x10", 16},
        IntegerCase{u"  $10", 16}, IntegerCase{u"$100000000", std::nullopt},   // nine significant digits
        IntegerCase{u"0x123456789", std::nullopt},
        IntegerCase{u"$000000000FFFFFFFF", -1},   // leading zeros do not count
        IntegerCase{u"0x00000000000", 0}, IntegerCase{u"$", std::nullopt}, IntegerCase{u"x", std::nullopt},
        IntegerCase{u"X", std::nullopt}, IntegerCase{u"0x", std::nullopt}, IntegerCase{u"-0x", std::nullopt},
        IntegerCase{u"$G", std::nullopt}, IntegerCase{u"$1G", std::nullopt},
        IntegerCase{u"$-1", std::nullopt}, IntegerCase{u"$ 1", std::nullopt},
        IntegerCase{u"0x 1", std::nullopt}, IntegerCase{u"00x1", std::nullopt},
        IntegerCase{u"1x1", std::nullopt}, IntegerCase{u"0$1", std::nullopt},
        IntegerCase{u"$FF ", std::nullopt}));

// The text holds a "%1" of its own: another arg() on the finished message would replace it.
TEST(toInteger, MessageQuotesTheTextVerbatim)
{
    EXPECT_EQ(thrownMessage([] { toInteger(QStringLiteral(" ab %1 ")); }),
              QStringLiteral("' ab %1 ' is not a valid integer value"));
}

struct IcoCase {
    const char16_t *text;
    // Not looked at when error is set, since no verdict is returned then.
    bool passes;
    const char16_t *error;   // the text the conversion error names, or null
};

void PrintTo(const IcoCase &c, std::ostream *os)
{
    *os << label(c.text);
}

class CheckDigit : public ::testing::TestWithParam<IcoCase> {};

// The error case expects the message to name a single character, because digits are converted one
// at a time and not as a whole number.
TEST_P(CheckDigit, Verdict)
{
    const QString text = QString::fromUtf16(GetParam().text);
    if (GetParam().error) {
        EXPECT_EQ(thrownMessage([&] { isCompanyNumber(text); }),
                  conversionMessage(QString::fromUtf16(GetParam().error)));
    } else {
        EXPECT_EQ(isCompanyNumber(text), GetParam().passes) << text.toStdString();
    }
}

// The first seven digits are weighted 8 down to 2: 1234567 gives 8+14+18+20+20+18+14 = 112, the
// remainder by 11 is 2, and 11 - 2 = 9 must be the eighth. Remainders 0 and 1 give 11 and 10, of
// which the last digit is used. Length is tested first; after that the first character that does
// not convert is named, so "0x123456" fails at "x".
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckDigit,
    ::testing::Values(
        IcoCase{u"12345679", true, nullptr},   // sum 112, r 2, check 9
        IcoCase{u"12345678", false, nullptr}, IcoCase{u"10000071", true, nullptr},   // r 0: check "1"
        IcoCase{u"10000070", false, nullptr}, IcoCase{u"10000020", true, nullptr},   // r 1: check "0"
        IcoCase{u"10000021", false, nullptr}, IcoCase{u"00006947", true, nullptr},   // a real company number
        IcoCase{u"1234567X", false, nullptr},   // the eighth character is compared, never converted
        IcoCase{u"", false, nullptr}, IcoCase{u"1234567", false, nullptr},
        IcoCase{u"123456790", false, nullptr},
        IcoCase{u"abcdefghi", false, nullptr},   // wrong length wins over non-digits
        IcoCase{u"-1234567", false, u"-"}, IcoCase{u"+1234567", false, u"+"},
        IcoCase{u" 1234567", false, u" "}, IcoCase{u"$1234567", false, u"$"},
        IcoCase{u"0x123456", false, u"x"}, IcoCase{u"123456a9", false, u"a"}));

struct YearCase {
    const char16_t *text;
    // True takes the first four characters of the text as the year, false the first two.
    bool fourDigits;
    // Passed in rather than read from the clock, so the verdicts do not change with the calendar.
    QDate today;
    bool holds;
    const char16_t *error;   // the text the conversion error names, or null
};

// Width and year are printed as well because the same text occurs with different verdicts:
// 2024000123 holds with four digits and fails with two.
void PrintTo(const YearCase &c, std::ostream *os)
{
    *os << label(c.text) << (c.fourDigits ? " yyyy " : " yy ") << c.today.year();
}

class YearRule : public ::testing::TestWithParam<YearCase> {};

TEST_P(YearRule, Verdict)
{
    const YearCase &c = GetParam();
    const QString obsah = QString::fromUtf16(c.text);
    if (c.error) {
        EXPECT_EQ(thrownMessage([&] { yearRuleHolds(obsah, c.fourDigits, c.today); }),
                  conversionMessage(QString::fromUtf16(c.error)));
    } else {
        EXPECT_EQ(yearRuleHolds(obsah, c.fourDigits, c.today), c.holds) << obsah.toStdString();
    }
}

const QDate k2024(2024, 6, 15);
const QDate k2009(2009, 1, 1);
const QDate k2000(2000, 12, 31);

// The year at the start must be this year or last year. In 2024 with two digits, "24" and "23"
// hold and "22" does not. Last year is found by converting and subtracting, so in 2009 " 8" holds
// as 8 = 9 - 1, and in 2000 "-1" holds as 0 - 1 while "99" does not. A start that is no integer,
// such as "0x", throws and names just those characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, YearRule,
    ::testing::Values(
        YearCase{u"2024000123", true, k2024, true, nullptr},
        YearCase{u"2023000123", true, k2024, true, nullptr},
        YearCase{u"2022000123", true, k2024, false, nullptr},
        YearCase{u"2025000123", true, k2024, false, nullptr},
        YearCase{u"2400000123", false, k2024, true, nullptr},
        YearCase{u"2300000123", false, k2024, true, nullptr},
        YearCase{u"2200000123", false, k2024, false, nullptr},
        YearCase{u"2024000123", false, k2024, false, nullptr},   // "20" is not a year in two digits
        YearCase{u"0900000001", false, k2009, true, nullptr},   // leading zero kept
        YearCase{u"0800000001", false, k2009, true, nullptr},
        YearCase{u"0700000001", false, k2009, false, nullptr},
        YearCase{u"9000000001", false, k2009, false, nullptr},
        YearCase{u" 800000001", false, k2009, true, nullptr},   // last year compares as integers
        YearCase{u"-123456789", false, k2000, true, nullptr},   // "00" - 1 is -1
        YearCase{u"9900000001", false, k2000, false, nullptr},   // no wrap to the previous century
        YearCase{u"0x12345678", false, k2024, false, u"0x"},
        YearCase{u"   +123456", true, k2024, false, u"   +"}));

}   // namespace
