// The digit-run rule over a table of texts, carets and selections.
#include "capture/NumberInText.h"

#include <QString>
#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Case {
    QString text;
    int s;
    int e;
    QString expected;
};

// "|" marks the caret, "[" and "]" the selection; the marks are not part of the text.
Case marked(const QString &withMarks, const QString &expected)
{
    Case c{QString(), 0, 0, expected};
    for (QChar ch : withMarks) {
        if (ch == u'|') {
            c.s = c.e = int(c.text.size());
        } else if (ch == u'[') {
            c.s = int(c.text.size());
        } else if (ch == u']') {
            c.e = int(c.text.size());
        } else {
            c.text += ch;
        }
    }
    return c;
}

Case range(const QString &text, int s, int e, const QString &expected)
{
    return {text, s, e, expected};
}

TEST(numberInText, TableOfCaretsAndSelections)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // U+1F600, two UTF-16 units
    const std::vector<Case> cases = {
        // The digits around the caret, from either side.
        marked(u"Faktura 2018|000123 zaplacena"_qs, u"2018000123"_qs),
        marked(u"|2018000123"_qs, u"2018000123"_qs),
        marked(u"2018000123|"_qs, u"2018000123"_qs),
        marked(u"č. 12-34|5"_qs, u"345"_qs),
        marked(u"12| 345"_qs, u"12"_qs),
        marked(u"12 |345"_qs, u"345"_qs),
        marked(u"abc | def"_qs, QString()),
        marked(u"|"_qs, QString()),
        // The first run inside the selection, and only inside it.
        marked(u"IČ: [12345679, DIČ: CZ12345679]"_qs, u"12345679"_qs),
        marked(u"IČ: 12345679[, DIČ: CZ27082440]"_qs, u"27082440"_qs),
        marked(u"[ab12cd34]"_qs, u"12"_qs),
        marked(u"45[123]678"_qs, u"123"_qs),
        marked(u"[abc] 123"_qs, QString()),
        // The same number selected whole or with the caret inside.
        marked(u"x [12345679] y"_qs, u"12345679"_qs),
        marked(u"x 1234|5679 y"_qs, u"12345679"_qs),
        // Only "0" to "9" are digits: full-width and Arabic-Indic digits end a run.
        marked(u"４５６|"_qs, QString()),
        marked(u"12٣45|"_qs, u"45"_qs),
        marked(u"12３45|"_qs, u"45"_qs),
        // Line breaks are characters like any other: a caret at a line's start finds that line's digits.
        marked(u"první 11\n|22 druhá"_qs, u"22"_qs),
        marked(u"řádek 1\r\n|27082440 další\r\n99"_qs, u"27082440"_qs),
        marked(u"31|\n45"_qs, u"31"_qs),
        // Offsets are UTF-16 units: characters beyond U+FFFF and Czech letters before the number.
        marked(emoji + emoji + u" Čeština ž |12345679 x"_qs, u"12345679"_qs),
        marked(emoji + u"["_qs + emoji + u"1]2"_qs, u"1"_qs),
        range(emoji + u"12"_qs, 1, 4, u"12"_qs),   // a selection that starts inside a pair
        // The caret at the very end, and beyond it: nothing is beyond the end.
        range(u"12345"_qs, 5, 5, u"12345"_qs),
        range(u"12345"_qs, 6, 6, QString()),
        range(u"12345"_qs, INT_MAX, INT_MAX, QString()),
        range(u"12345"_qs, -1, -1, QString()),
        range(u"12345"_qs, INT_MIN, INT_MIN, QString()),
        // A selection running past the end is cut there; one that starts beyond it is empty.
        range(u"ab 123"_qs, 3, 100, u"123"_qs),
        range(u"ab 123"_qs, 6, 9, QString()),
        range(u"ab 123"_qs, 10, 20, QString()),
        range(u"123 45"_qs, -5, 2, u"12"_qs),
        range(u"ab 123"_qs, 0, INT_MAX, u"123"_qs),
        // A reversed range searches the whole text, not the range between the two ends.
        range(u"11 ab 22 cd"_qs, 9, 4, u"11"_qs),
        range(u"ab 22 cd"_qs, 9, 4, u"22"_qs),
        range(u"abc"_qs, 2, 1, QString()),
        range(u"ab 7"_qs, INT_MAX, INT_MIN, u"7"_qs),
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberInText(c.text, c.s, c.e), c.expected)
            << "text \"" << c.text.toStdString() << "\" s=" << c.s << " e=" << c.e;
}

}   // namespace
