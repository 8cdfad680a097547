/*
 * Tells from the character count whether offsets are code points or UTF-16 units, and converts the
 * former by walking the text. Without a surrogate pair both units agree and offsets pass through
 * unchanged.
 */
#include "platform/atspi/ToolkitOffsets.h"

namespace {

bool isHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether a pair starts at index i.
bool pairAt(std::u16string_view text, std::size_t i)
{
    return isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1]);
}

}   // namespace

bool ToolkitOffsets::unitMatters(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (pairAt(text, i))
            return true;
    return false;
}

// Only a view is kept: the text must outlive this object.
ToolkitOffsets::ToolkitOffsets(std::u16string_view text, long long characterCount) : text_(text)
{
    if (!unitMatters(text))
        return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (pairAt(text, i))
            ++i;
        ++codePointCount_;
    }
    const auto units = static_cast<long long>(text.size());
    if (characterCount == units)
        return;
    if (characterCount == codePointCount_)
        codePoints_ = true;
    else
        known_ = false;
}

long long ToolkitOffsets::toUtf16(long long offset) const
{
    if (!codePoints_ || offset <= 0)
        return offset;
    long long seen = 0;
    std::size_t i = 0;
    while (i < text_.size() && seen < offset) {
        i += pairAt(text_, i) ? 2 : 1;
        ++seen;
    }
    // For a pair and one letter (3 units, 2 code points), offset 2 gives 3, and offset 4 gives 3 +
    // (4 - 2) = 5.
    return static_cast<long long>(i) + (offset - seen);
}
