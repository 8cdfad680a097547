// Which part of a long field's text is read, and the cut of that part to UTF-16 units.
#include "platform/atspi/TextWindow.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Pins down which part of a text is kept around the caret or selection when the whole exceeds a
// limit. The first test gives TextWindow::around bare numbers and checks the range to read; the
// second gives cutUnits real text, which it shortens while moving the selection offsets along. An
// equal start and end stand for a caret.
TEST(TextWindow, ThePartReadHoldsTheCaretOrTheSelection)
{
    struct Case {
        const char *what;
        long long count, selStart, selEnd, max;
        long long start, end;
    };
    // The window is centred on the selection, then shifted back inside the text: 400 to 420 has
    // its middle at 410, giving 360 to 460, while a caret at 990 would give 940 to 1040 and ends
    // up with 900 to 1000.
    const std::vector<Case> cases = {
        {"short text: whole", 50, 10, 10, 100, 0, 50},
        {"exactly the limit: whole", 100, 99, 99, 100, 0, 100},
        {"caret in the middle", 1000, 500, 500, 100, 450, 550},
        {"caret near the start", 1000, 10, 10, 100, 0, 100},
        {"caret near the end", 1000, 990, 990, 100, 900, 1000},
        {"caret at the end", 1000, 1000, 1000, 100, 900, 1000},
        {"caret beyond the end", 1000, 5000, 5000, 100, 900, 1000},
        {"selection centred", 1000, 400, 420, 100, 360, 460},
        {"selection as long as the limit", 1000, 400, 500, 100, 400, 500},
        {"selection longer: from its start", 1000, 400, 900, 100, 400, 500},
        {"selection to the end, longer", 1000, 950, 1000, 20, 950, 970},
        {"reversed range: from the text's start", 1000, 600, 500, 100, 0, 100},
        {"no count", -1, 0, 0, 100, 0, 0},
    };
    for (const Case &c : cases) {
        const TextWindow::Range r = TextWindow::around(c.count, c.selStart, c.selEnd, c.max);
        EXPECT_EQ(r.start, c.start) << c.what;
        EXPECT_EQ(r.end, c.end) << c.what;
    }
}

// "😀" is a surrogate pair: two units.
TEST(TextWindow, TheCutToUnitsKeepsTheSelectionAndNoHalfPair)
{
    struct Case {
        const char *what;
        std::u16string text;
        long long selStart, selEnd;
        std::size_t max;
        std::u16string kept;
        long long keptStart, keptEnd;
    };
    // Third case: a caret at 5 with 6 units gives 2 to 8, but unit 2 is the pair's second half.
    // The start moves to 3, five units remain, and the caret becomes 5 - 3 = 2.
    const std::vector<Case> cases = {
        {"fits: unchanged", u"ab😀12", 4, 4, 6, u"ab😀12", 4, 4},
        {"caret centred", u"abcdef12ghijkl", 7, 7, 6, u"ef12gh", 3, 3},
        {"a pair cut at the start loses its half", u"a😀b12cdefgh", 5, 5, 6, u"b12cd", 2, 2},
        {"a pair cut at the end loses its half", u"ab12c😀defgh", 3, 3, 6, u"ab12c", 3, 3},
        {"pairs kept whole", u"xx😀😀12😀😀xx", 6, 8, 10, u"😀😀12😀😀", 4, 6},
    };
    for (const Case &c : cases) {
        // Copies, because cutUnits changes the text and both offsets in place.
        std::u16string text = c.text;
        long long s = c.selStart, e = c.selEnd;
        TextWindow::cutUnits(text, s, e, c.max);
        EXPECT_TRUE(text == c.kept) << c.what;
        EXPECT_EQ(s, c.keptStart) << c.what;
        EXPECT_EQ(e, c.keptEnd) << c.what;
    }
}

}   // namespace
