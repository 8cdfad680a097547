/*
 * Checks the INI text model without touching files. The reading tests parse a text and look up one
 * value, while the editing tests parse, apply one change and compare the complete text that comes
 * out, so that an unwanted change elsewhere is found as well. Further tests pin the limit on a
 * value's length, the result of erasing, the agreement between writing and reading, and that
 * parsing alone loses nothing.
 */
#include "settings/IniDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

// In expected, nullopt means that the key is not found, while an empty string means that it is
// there without a value. The two must not be mixed up.
struct ReadCase {
    const char *what;
    QString text;
    QString section;
    QString key;
    std::optional<QString> expected;
};

std::ostream &operator<<(std::ostream &os, const ReadCase &c)
{
    return os << c.what;
}

class IniRead : public testing::TestWithParam<ReadCase> {};

// Wraps the text in a filled optional, so that some("") stays different from nullopt. The text is
// taken as UTF-8, which the Czech cases need.
std::optional<QString> some(const char *s)
{
    return QString::fromUtf8(s);
}

using namespace std::literals;

// Text with NUL characters in it (from u"..."sv literals).
QString u16(std::u16string_view s)
{
    // The length is passed on explicitly; without it the conversion would stop at the first NUL.
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

}   // namespace

TEST_P(IniRead, FindsTheValueByTheProfileRules)
{
    const ReadCase &c = GetParam();
    EXPECT_EQ(IniDocument::parse(c.text).value(c.section, c.key), c.expected);
}

// Blanks around a value go first, then one pair of equal quotes, so blanks inside the quotes
// survive: k= "  a b  " gives two blanks, a b and two blanks. For names that occur twice the first
// one counts, and the search ends there: x in a second [S] is not found even when the first [s]
// lacks it. A header needs its closing bracket, so [broken leaves the section before it open. A
// line without = is passed over, and NULs around a value are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(
        ReadCase{"names regardless of case", "[TForm4]\nEdit1_Text=123\n", "tform4", "EDIT1_TEXT",
                 some("123")},
        ReadCase{"Czech names regardless of case", "[Čís]\nŘÁD=x\n", "čÍS", "řád", some("x")},
        ReadCase{"blanks around names and value", "  [ LogOn ]  \n  IP \t=  \t host name \t \n", "LogOn",
                 "IP", some("host name")},
        ReadCase{"double quotes removed", "[s]\nk= \"  a b  \" \n", "s", "k", some("  a b  ")},
        ReadCase{"single quotes removed", "[s]\nk='x'\n", "s", "k", some("x")},
        ReadCase{"only one pair removed", "[s]\nk=\"\"x\"\"\n", "s", "k", some("\"x\"")},
        ReadCase{"mixed quotes stay", "[s]\nk=\"x'\n", "s", "k", some("\"x'")},
        ReadCase{"lone quote stays", "[s]\nk=\"\n", "s", "k", some("\"")},
        ReadCase{"two quotes give empty", "[s]\nk=''\n", "s", "k", some("")},
        ReadCase{"quote inside stays", "[s]\nk=a\"b\n", "s", "k", some("a\"b")},
        ReadCase{"empty value is present", "[s]\nk=\n", "s", "k", some("")},
        ReadCase{"value holds further =", "[s]\nk=a=b\n", "s", "k", some("a=b")},
        ReadCase{"semicolon in a value is text", "[s]\nk=a ;b\n", "s", "k", some("a ;b")},
        ReadCase{"missing key", "[s]\nk=1\n", "s", "other", std::nullopt},
        ReadCase{"missing section", "[s]\nk=1\n", "t", "k", std::nullopt},
        ReadCase{"key of another section", "[s]\na=1\n[t]\nb=2\n", "s", "b", std::nullopt},
        ReadCase{"keys before any section belong to none", "k=1\n[s]\n", "s", "k", std::nullopt},
        ReadCase{"empty text", "", "s", "k", std::nullopt},
        ReadCase{"first duplicate key wins", "[s]\nk=1\nK=2\n", "s", "k", some("1")},
        ReadCase{"first duplicate section wins", "[s]\nk=1\n[S]\nk=2\nx=3\n", "s", "k", some("1")},
        ReadCase{"a later duplicate section is not searched", "[s]\nk=1\n[S]\nx=3\n", "s", "x", std::nullopt},
        ReadCase{"no final line end", "[s]\nk=last", "s", "k", some("last")},
        ReadCase{"CRLF line ends", "[s]\r\nk=v\r\nn=w\r\n", "s", "n", some("w")},
        ReadCase{"mixed and stray CR", "[s]\r\nk=v\r\r\nn=w\n", "s", "k", some("v")},
        ReadCase{"CR inside a line is text", "[s]\nk=a\rb\n", "s", "k", some("a\rb")},
        ReadCase{"comment line is no key", "[s]\n;k=1\nk=2\n", "s", ";k", std::nullopt},
        ReadCase{"line without = is no key", "[s]\nk\nk=2\n", "s", "k", some("2")},
        ReadCase{"text after ] ignored", "[s] trailing\nk=1\n", "s", "k", some("1")},
        ReadCase{"[ without ] opens nothing", "[s]\n[broken\nk=1\n", "s", "k", some("1")},
        ReadCase{"garbage and NUL between", u16(u"[s]\n\x01\x02\xFFFF]]\n\0=\0\nk=\0v\0\n"sv), "s", "k",
                 u16(u"\0v\0"sv)},
        ReadCase{"empty section name", "[]\nk=1\n", "", "k", some("1")}));

// The limit counts UTF-16 units of the cleaned value, not characters as a reader sees them or the
// length of the raw line.
TEST(IniRead, ValuesAreCutTo2047Characters)
{
    const QString longValue(3000, QLatin1Char('x'));
    const QString exact(2047, QLatin1Char('y'));
    // The quoted case has 3002 raw characters; cutting before the quotes come off would leave the
    // opening quote and 2046 letters. The last case has 2046 letters and an emoji of two units,
    // 2048 in all. A plain cut at 2047 would keep half of the emoji, so the whole of it goes and
    // 2046 remain.
    struct {
        QString raw;
        QString expected;
    } cases[] = {
        {longValue, longValue.left(2047)},
        {exact, exact},
        {exact + QLatin1Char('z'), exact},
        // Quotes come off before the cut: 2047 characters of the inside.
        {QLatin1Char('"') + longValue + QLatin1Char('"'), longValue.left(2047)},
        // Never half of a surrogate pair.
        {QString(2046, QLatin1Char('a')) + QStringLiteral("\U0001F600"), QString(2046, QLatin1Char('a'))},
    };
    for (const auto &c : cases) {
        const auto v =
            IniDocument::parse(QStringLiteral("[s]\nk=") + c.raw + QLatin1Char('\n')).value(u"s", u"k");
        // Stops here if the value is missing, because the next line dereferences it.
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.expected) << "raw length " << c.raw.size();
    }
}

namespace {

// after is the whole text expected, including line ends and a missing final one.
struct EditCase {
    const char *what;
    QString before;
    std::function<void(IniDocument &)> edit;
    QString after;
};

std::ostream &operator<<(std::ostream &os, const EditCase &c)
{
    return os << c.what;
}

class IniEdit : public testing::TestWithParam<EditCase> {};

// Returns the edit as a function to be run later on the parsed document. It captures just the
// pointers, so the arguments must live as long as the table does; string literals do.
auto set(const char *s, const char *k, const char *v)
{
    return
        [=](IniDocument &d) { d.setValue(QString::fromUtf8(s), QString::fromUtf8(k), QString::fromUtf8(v)); };
}

// Drops the result of eraseSection, which has a test of its own below.
auto erase(const char *s)
{
    return [=](IniDocument &d) { d.eraseSection(QString::fromUtf8(s)); };
}

}   // namespace

// toText is compared in full, so lines that the edit has no business with must come back byte for
// byte.
TEST_P(IniEdit, ChangesOnlyWhatItMust)
{
    const EditCase &c = GetParam();
    IniDocument doc = IniDocument::parse(c.before);
    c.edit(doc);
    EXPECT_EQ(doc.toText(), c.after);
}

// A replaced line is written anew as key=value: "  KEY = old " becomes "KEY=new", with the file's
// spelling of the key but without the old blanks. An added key goes behind the section's last line
// that is not blank, so blank lines before the next header stay there. Added lines take CRLF in a
// file that uses it, and a last line without an end gets one before something follows it. Line
// feeds in names and values become blanks: key "x\n" with value "1\n[C]" gives "x =1 [C]", so no
// header can be slipped in.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEdit,
    testing::Values(
        EditCase{"first write into nothing", "", set("TForm1", "Hotkey", "49231"),
                 "[TForm1]\nHotkey=49231\n"},
        EditCase{"replace in place keeps the key's spelling and the rest",
                 "; top\n[A]\nx=1\n  KEY = old \ny=2\n[B]\nkey=b\n", set("a", "key", "new"),
                 "; top\n[A]\nx=1\nKEY=new\ny=2\n[B]\nkey=b\n"},
        EditCase{"append to the section before the blank line that ends it", "[A]\nx=1\n\n[B]\ny=2\n",
                 set("A", "z", "3"), "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
        EditCase{"append right after a header of an empty section", "[A]\n\n\n[B]\n", set("A", "z", "3"),
                 "[A]\nz=3\n\n\n[B]\n"},
        EditCase{"append to the last section without a final line end", "[A]\nx=1", set("A", "z", "3"),
                 "[A]\nx=1\nz=3\n"},
        EditCase{"append a section at the end", "[A]\nx=1\n", set("B", "y", "2"), "[A]\nx=1\n[B]\ny=2\n"},
        EditCase{"append a section after a last line without its end", "[A]\nx=1", set("B", "y", "2"),
                 "[A]\nx=1\n[B]\ny=2\n"},
        EditCase{"replace the last line keeps the missing final end", "[A]\nx=1", set("A", "x", "22"),
                 "[A]\nx=22"},
        EditCase{"CRLF file gets CRLF lines", "[A]\r\nx=1\r\n", set("B", "y", "2"),
                 "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        EditCase{"each old line keeps its own end", "[A]\r\nx=1\ny=2\r\n", set("A", "z", "3"),
                 "[A]\r\nx=1\ny=2\r\nz=3\r\n"},
        EditCase{"writes the first of duplicate sections and keys", "[A]\nx=1\nx=2\n[a]\nx=3\n",
                 set("A", "x", "9"), "[A]\nx=9\nx=2\n[a]\nx=3\n"},
        EditCase{"blanks of a value are written as given", "", set("A", "x", "  v  "), "[A]\nx=  v  \n"},
        EditCase{"a line feed cannot enter the file", "", set("A\nB", "x\n", "1\n[C]"), "[A B]\nx =1 [C]\n"},
        EditCase{"erase removes the section, its keys and comments", "[A]\nx=1\n;c\n\n[B]\ny=2\n", erase("a"),
                 "[B]\ny=2\n"},
        EditCase{"erase every duplicate", "[A]\nx=1\n[B]\ny=2\n[a]\nx=3\n", erase("A"), "[B]\ny=2\n"},
        EditCase{"erase of a missing section changes nothing", "[A]\nx=1", erase("B"), "[A]\nx=1"},
        EditCase{"erase the last section", "[A]\nx=1\n[B]\ny=2", erase("B"), "[A]\nx=1\n"},
        EditCase{"erase keeps lines before the first section", "top=1\n[A]\nx=1\n", erase("A"), "top=1\n"}));

TEST(IniEdit, EraseReportsWhetherItRemovedAnything)
{
    IniDocument doc = IniDocument::parse(QStringLiteral("[A]\nx=1\n"));
    // B is not in the text, so nothing is removed and the result says so.
    EXPECT_FALSE(doc.eraseSection(u"B"));
    EXPECT_TRUE(doc.eraseSection(u"A"));
    EXPECT_FALSE(doc.value(u"A", u"x").has_value());
}

TEST(IniEdit, AWrittenValueReadsBackThroughTheReadingRules)
{
    // What the dialog's storage relies on: a value written is read back with the reading rules.
    IniDocument doc = IniDocument::parse(QStringLiteral("[A]\nx=1\n[B]\n"));
    const QString values[] = {QStringLiteral("plain"), QStringLiteral("\"\"quoted\"\""),
                              QStringLiteral("  padded  "), QStringLiteral("příliš žluťoučký"), QString()};
    for (const QString &v : values) {
        // The section exists as [B] and is addressed as b. From the second round on the call
        // replaces the key that the first one added.
        doc.setValue(QStringLiteral("b"), QStringLiteral("k"), v);
        // cleanValue applies the reading rules to a bare string, so it must foretell what value()
        // returns: "  padded  " is written with its blanks and read as "padded". A caller who
        // needs the outer blanks or quotes has to add a pair of quotes.
        EXPECT_EQ(doc.value(u"B", u"K"), IniDocument::cleanValue(v)) << v.toStdString();
    }
}

TEST(IniParse, TextComesBackUnchanged)
{
    // Holds what a parser is tempted to tidy up: mixed and doubled line ends, broken headers,
    // lines without a key, NULs and half of a surrogate pair. Without an edit each line must come
    // out as it went in.
    const QString texts[] = {
        QString(),
        QStringLiteral("\n"),
        QStringLiteral("\r\n\r\n"),
        QStringLiteral("[A]\r\nx=1\ny=2\r\r\n\n"),
        QStringLiteral("no line end at all"),
        QStringLiteral("[A\n]]]\n==\n;\n   \t\n\r"),
        u16(u"\0[\0]\0=\0\n\xD800"sv),
    };
    for (const QString &t : texts)
        EXPECT_EQ(IniDocument::parse(t).toText(), t) << t.toStdString();
}
