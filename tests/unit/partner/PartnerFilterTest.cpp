// The filter rule and its one-pass form over a whole list, without a database.
#include "ui/PartnerFilter.h"
#include "ui/PartnerRows.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A row is listed when its text contains the phrase anywhere, compared after upper-casing both.
// Thus "nov" finds "Nová 12" in the middle of an address, while "nová " with its blank misses
// "Novák", where a k follows. The empty phrase lists even an empty row.
TEST(PartnerFilter, OneRow)
{
    const struct {
        const char *nazev;
        const char *phrase;
        bool listed;
    } cases[] = {
        {"Novák s.r.o., Dlouhá 5, 11000, Praha 1", "", true},
        {"", "", true},   // a NULL row while the phrase is empty
        {"", " ", false},
        {"Novák s.r.o., Dlouhá 5, 11000, Praha 1", "nov", true},
        {"NOVOTNÝ, Hlavní 3, 60200, Brno", "nov", true},
        {"Šťastný a syn, Nová 12, 37001, České Budějovice", "nov", true},
        {"Šťastný a syn, Nová 12, 37001, České Budějovice", "ŠŤASTNÝ", true},
        {"ŠŤASTNÝ A SYN", "šťastný", true},
        {"Žluťoučký kůň", "ŽLUŤOUČKÝ KŮŇ", true},
        {"Novák s.r.o.", "nova", false},   // á is no a
        // The phrase is not trimmed.
        {"Šťastný a syn, Nová 12", "nová ", true},
        {"Novák s.r.o., Dlouhá 5", "nová ", false},
        {"Novák s.r.o., Dlouhá 5", " nov", false},
        // Letter for letter, as the original system's upper-casing: ß has no one-letter capital.
        {"Straße 1", "STRAßE", true},
        {"Straße 1", "STRASSE", false},
        {"Hospoda \"U Lva\"; Kovář's \\ syn", "\"u lva\"; kovář's \\", true},
    };
    // The literals hold UTF-8 bytes; read as Latin-1, each accented letter would become two
    // characters.
    for (const auto &c : cases)
        EXPECT_EQ(PartnerFilter::listed(QString::fromUtf8(c.nazev), QString::fromUtf8(c.phrase)), c.listed)
            << c.nazev << " / " << c.phrase;
}

// Builds a list whose ico is the row's index as text, so that a row given back from the wrong
// place is noticed. squeeze() comes after the last append.
PartnerRows rowsOf(const QStringList &texts)
{
    PartnerRows rows;
    for (int i = 0; i < texts.size(); ++i)
        rows.append(QString::number(i), texts[i]);
    rows.squeeze();
    return rows;
}

// The expected result for listedRows(): the row rule asked for each text in turn, giving the
// indexes in ascending order without repeats. As whole vectors are compared, the one-pass form
// must keep that order and list a row with several hits once.
std::vector<int> oneByOne(const QStringList &texts, const QString &phrase)
{
    std::vector<int> listed;
    for (int i = 0; i < texts.size(); ++i)
        if (PartnerFilter::listed(texts[i], phrase))
            listed.push_back(i);
    return listed;
}

TEST(PartnerFilter, OnePassListsWhatTheRowRuleLists)
{
    // Texts end to end invite hits across the end of a row; empty rows, several hits in one row
    // and characters of two and three UTF-8 bytes are in the mix.
    const QStringList texts = {
        QStringLiteral("Novák s.r.o."),
        QStringLiteral(""),
        QStringLiteral("NOVOTNÝ"),
        QStringLiteral("nov nov nov"),
        QStringLiteral("ab"),
        QStringLiteral("cd"),
        QStringLiteral("Šťastný a syn, Nová 12"),
        QStringLiteral(""),
        QStringLiteral("€ č"),
        QStringLiteral("ě"),
        QStringLiteral("x"),
        QStringLiteral("Straße"),
        QStringLiteral("nov"),
    };
    // "bc" and "abcd" occur only where "ab" meets "cd", "čě" where "€ č" meets "ě", and "xstra"
    // where "x" meets "Straße"; these must list nothing. "Novák s.r.o.NOV" even runs across an
    // empty row. "nov" must give rows 0, 2, 3, 6 and 12, with row 3 once despite its three hits.
    const QStringList phrases = {
        QStringLiteral(""),         QStringLiteral("nov"), QStringLiteral("bc"),
        QStringLiteral("abcd"),     QStringLiteral("b"),   QStringLiteral("Novák s.r.o.NOV"),
        QStringLiteral("č ě"),      QStringLiteral("čě"),  QStringLiteral("€"),
        QStringLiteral("ss"),       QStringLiteral(" "),   QStringLiteral("12"),
        QStringLiteral("nováková"), QStringLiteral("x"),   QStringLiteral("xstra"),
    };
    const PartnerRows rows = rowsOf(texts);
    for (const QString &phrase : phrases)
        EXPECT_EQ(PartnerFilter::listedRows(rows, phrase), oneByOne(texts, phrase)) << phrase.toStdString();

    // Many short rows from a small alphabet: every phrase meets many row ends.
    QRandomGenerator random(20240611);
    // Letters of one and two UTF-8 bytes in both cases, so byte positions and character positions
    // drift apart. The generator's fixed seed gives the same texts on each run.
    const QString alphabet = QStringLiteral("aAáÁnN čČ");
    QStringList many;
    for (int i = 0; i < 2000; ++i) {
        QString text;
        // bounded(5) gives 0 to 4, so some rows are empty.
        for (int n = int(random.bounded(5)); n > 0; --n)
            text += alphabet[int(random.bounded(int(alphabet.size())))];
        many << text;
    }
    const PartnerRows manyRows = rowsOf(many);
    for (int i = 0; i < 300; ++i) {
        QString phrase;
        // One to three characters; the empty phrase is covered by the list above.
        for (int n = 1 + int(random.bounded(3)); n > 0; --n)
            phrase += alphabet[int(random.bounded(int(alphabet.size())))];
        // Stops at the first mismatch, as each failure would print two long index lists.
        ASSERT_EQ(PartnerFilter::listedRows(manyRows, phrase), oneByOne(many, phrase))
            << phrase.toStdString();
    }
}

TEST(PartnerRows, EncodesAsQtDoesAndUpperCasesByTheFilterRule)
{
    const QString texts[] = {
        QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy"),
        QStringLiteral("abc XYZ 0-9 \"'; ~"),
        QStringLiteral("ÿ µ ı ǆ ß ŉ ﬀ"),   // odd cases of upper-casing
        QStringLiteral("€ ‰ ‚ ¤ Ω ж ა"),   // three-byte and other scripts
        QStringLiteral("𝄞 𐐨 😀"),   // outside the BMP, 𐐨 has a capital
        QString::fromUtf16(u"a\xD800"
                           u"b\xDC00"
                           u"c\xD800"),   // lone surrogates
        QString(),
        QStringLiteral("ab"),
        QStringLiteral("abcd"),
        QStringLiteral("abcdefgh@[`{"),   // whole blocks of four
        QStringLiteral("Novák s.r.o., Dlouhá 5, 11000, Praha 1 and some more ASCII"),
    };
    QString everyAscii;
    // Starts at the zero character, which must be encoded as one byte and not end the text.
    for (char16_t c = 0; c < 0x80; ++c)
        everyAscii += QChar(c);
    std::vector<QString> all(std::begin(texts), std::end(texts));
    // Leaving out 0 to 3 leading characters moves the rest through the places of a block of four:
    // "a", number 97, comes to places 1, 0, 3 and 2.
    for (int shift = 0; shift < 4; ++shift)
        all.push_back(everyAscii.mid(shift));
    for (const QString &text : all) {
        EXPECT_EQ(PartnerRows::utf8(text, false), text.toUtf8()) << text.toStdString();
        EXPECT_EQ(PartnerRows::utf8(text, true), PartnerFilter::upper(text).toUtf8()) << text.toStdString();
        // Upper-casing must keep the length: ß, ŉ and ﬀ have capitals of several letters in
        // Unicode, and using those would make the text longer.
        EXPECT_EQ(PartnerFilter::upper(text).size(), text.size()) << text.toStdString();
    }
    // The loop compares utf8() with upper() itself, so a mistake common to both would pass there;
    // this fixed text pins the capitals.
    EXPECT_EQ(PartnerFilter::upper(QStringLiteral("žluťoučký kůň ǆ 𐐨")), QStringLiteral("ŽLUŤOUČKÝ KŮŇ Ǆ 𐐀"));
}

TEST(PartnerRows, GivesBackEachRowAsAppended)
{
    const QStringList texts = {QStringLiteral("Žluťoučký kůň a.s."), QStringLiteral(""),
                               QStringLiteral("𝄞 a\u00A0b")};
    const PartnerRows rows = rowsOf(texts);
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.nazev(i), texts[i]);
        EXPECT_EQ(rows.ico(i), QString::number(i));
        // holds() takes UTF-8 bytes and needs both the ico and the text to be equal.
        EXPECT_TRUE(rows.holds(i, QByteArray::number(i), texts[i].toUtf8()));
    }
    // The beginning of row 0's text is not enough, since the row goes on with " a.s.".
    EXPECT_FALSE(rows.holds(0, "0", "Žluťoučký kůň"));
    // The text of row 1 is indeed empty, but its ico is "1".
    EXPECT_FALSE(rows.holds(1, "0", ""));
    // One past the last row gives a null text.
    EXPECT_TRUE(rows.nazev(3).isNull());
}

TEST(PartnerRows, AListFetchedIntoTheRoomOfTheLastOneHoldsJustItsOwnRows)
{
    auto texts = [](int count, const QString &name) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << name.arg(i);
        return list;
    };
    // Serves only as the source of room(); none of its texts may turn up in the lists built below.
    const PartnerRows last =
        rowsOf(texts(5000, QStringLiteral("Šťastný a syn %1, Nová 12, České Budějovice")));
    const struct {
        const char *name;
        QStringList texts;
    } cases[] = {
        {"far fewer rows", texts(10, QStringLiteral("Novák %1"))},
        {"as many rows", texts(5000, QStringLiteral("Dvořák %1, Úpická 7, Hradec Králové"))},
        {"more and longer rows",
         texts(7000, QStringLiteral("Žluťoučký kůň %1, Třída Svobody 250, Ústí nad Labem"))},
    };
    for (const auto &c : cases) {
        PartnerRows rows;
        // Takes the size of the previous list before the first append. The case of 7000 longer
        // rows then has to grow beyond it, and the case of ten leaves nearly all of it unused.
        rows.reserve(last.room());
        for (int i = 0; i < c.texts.size(); ++i)
            rows.append(QString::number(i), c.texts[i]);
        rows.squeeze();
        ASSERT_EQ(rows.size(), c.texts.size()) << c.name;
        for (int i = 0; i < c.texts.size(); ++i) {
            ASSERT_EQ(rows.nazev(i), c.texts[i]) << c.name;
            ASSERT_EQ(rows.ico(i), QString::number(i)) << c.name;
        }
        // What the list holds is about its own size, not the last one's.
        const PartnerRows alone = rowsOf(c.texts);
        // A quarter more than the same rows need alone, plus 24576 bytes: 100000 bytes alone would
        // allow 149576. The fixed part matters for the ten rows, where a quarter is very little.
        EXPECT_LE(rows.memoryBytes(), alone.memoryBytes() + alone.memoryBytes() / 4 + 3 * 8192) << c.name;
    }
}

}   // namespace
