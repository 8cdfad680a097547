// What the capture makes of what a reader delivers: the text ends at its first zero and after
// 65534 units, then the digit-run rule applies.
#include "capture/NumberFromFocus.h"
#include "platform/FocusedText.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Stands in for the focused window's reader: hands back one fixed text and selection, and keeps
// the budget it was asked with so that a test can look at it afterwards.
class FixedReader : public FocusedTextReader {
public:
    explicit FixedReader(FocusedText field) : field_(std::move(field)) {}
    FocusedText read(std::chrono::milliseconds budget) override
    {
        budget_ = budget;
        return field_;
    }
    std::chrono::milliseconds budget_{0};

private:
    FocusedText field_;
};

QString capture(std::u16string text, int s, int e)
{
    // The braces fill a FocusedText in the order text, start, end; equal offsets mean a caret.
    FixedReader reader({std::move(text), s, e});
    return numberFromFocusedField(reader);
}

TEST(numberFromFocusedField, TextEndsAtItsFirstZeroAndAfter65534Units)
{
    // The length 9 is given explicitly, since a plain literal would stop at the zero and the part
    // behind it would never reach the code under test.
    const std::u16string withZero(u"12\0 34 56", 9);
    EXPECT_EQ(capture(withZero, 1, 1), QStringLiteral("12"));
    EXPECT_EQ(capture(withZero, 5, 5), QString()) << "the caret stands beyond the text's end";
    EXPECT_EQ(capture(withZero, 3, 9), QString()) << "the selection starts beyond the text's end";
    EXPECT_EQ(capture(withZero, 9, 0), QStringLiteral("12")) << "reversed: only the text before the zero";

    // 65533 letters, then "123": the cut leaves the "1" as the last unit.
    const std::u16string longText = std::u16string(65533, u'x') + u"123";
    // The cut keeps 65533 letters and the "1", so offset 65534 is the very end of the text, where
    // a caret still finds the digit before it.
    EXPECT_EQ(capture(longText, 65534, 65534), QStringLiteral("1"));
    EXPECT_EQ(capture(longText, 65536, 65536), QString()) << "a caret beyond the cut";
    // The selection's end is pulled back from 65536 to 65534, which leaves the single unit "1"
    // selected.
    EXPECT_EQ(capture(longText, 65533, 65536), QStringLiteral("1"));
    EXPECT_EQ(capture(std::u16string(70000, u'7'), 1, 1).size(), 65534);
}

TEST(numberFromFocusedField, AsksWithTheBudgetAndNeverFails)
{
    FixedReader reader({u"Faktura 2018000123", 12, 12});
    EXPECT_EQ(numberFromFocusedField(reader), QStringLiteral("2018000123"));
    EXPECT_EQ(reader.budget_, std::chrono::milliseconds(200));

    // A reader that fails: the exception must end inside numberFromFocusedField and come out as an
    // empty result.
    class Throwing : public FocusedTextReader {
        FocusedText read(std::chrono::milliseconds) override { throw std::runtime_error("gone"); }
    } throwing;
    EXPECT_EQ(numberFromFocusedField(throwing), QString());
}

}   // namespace
