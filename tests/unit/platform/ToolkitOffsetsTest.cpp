// Toolkit offsets (code points or UTF-16 units) to UTF-16 units, told apart by the character count.
#include "platform/atspi/ToolkitOffsets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// "😀a😀bc": code points 0..5 are at UTF-16 units 0, 2, 3, 5, 6, 7.
const std::u16string kText = u"\U0001F600a\U0001F600bc";

TEST(ToolkitOffsets, TheCountTellsTheUnit)
{
    struct Case {
        long long count;
        long long offset;
        long long expected;
    };
    const std::vector<Case> cases = {
        // Counted in code points (GTK): every offset moves past the pairs before it.
        {5, 0, 0},
        {5, 1, 2},
        {5, 2, 3},
        {5, 3, 5},
        {5, 5, 7},
        {5, 6, 8},
        {5, 9, 11},   // beyond the end it stays beyond by as much
        {5, -1, -1},
        // Counted in UTF-16 units (Qt): offsets stay.
        {7, 0, 0},
        {7, 3, 3},
        {7, 7, 7},
        {7, 9, 9},
    };
    for (const Case &c : cases) {
        const ToolkitOffsets offsets(kText, c.count);
        ASSERT_TRUE(offsets.known());
        EXPECT_EQ(offsets.toUtf16(c.offset), c.expected) << "count " << c.count << " offset " << c.offset;
    }
}

TEST(ToolkitOffsets, UnitMattersOnlyWithPairsAndAStrayCountIsUnknown)
{
    EXPECT_TRUE(ToolkitOffsets::unitMatters(kText));
    EXPECT_FALSE(ToolkitOffsets::unitMatters(u"Čeština 123"));
    EXPECT_FALSE(ToolkitOffsets::unitMatters(std::u16string(1, char16_t(0xD83D))))
        << "a lone half is one unit";

    // Without pairs the count is not needed at all.
    const ToolkitOffsets plain(u"Čeština 123", -1);
    EXPECT_TRUE(plain.known());
    EXPECT_EQ(plain.toUtf16(8), 8);

    // A count that fits neither length: the text changed between the questions.
    EXPECT_FALSE(ToolkitOffsets(kText, 6).known());
}

}   // namespace
