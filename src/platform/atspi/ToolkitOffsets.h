#pragma once

#include <string_view>

// AT-SPI text offsets count characters in the toolkit's own unit: GTK counts code points, Qt 6
// counts UTF-16 code units. The two differ only in texts with characters beyond U+FFFF, and the
// unit shows in the object's character count: it equals one of the two lengths of the text. No
// guessing from toolkit names.
class ToolkitOffsets {
public:
    // Whether the unit matters for text, that is whether it holds a surrogate pair; only then is
    // the character count needed.
    static bool unitMatters(std::u16string_view text);

    // text: the text as the object returned it, whole or the part asked for; characterCount: its
    // length in the toolkit's unit, the object's count or the length of the part asked for (any
    // value when the unit does not matter).
    ToolkitOffsets(std::u16string_view text, long long characterCount);

    // False when the count fits neither length (the text changed between the two questions).
    bool known() const { return known_; }

    // The UTF-16 offset of a toolkit offset. Offsets beyond the end stay beyond it by as many
    // units; negative offsets stay as they are.
    long long toUtf16(long long offset) const;

private:
    std::u16string_view text_;
    bool codePoints_ = false;
    bool known_ = true;
    long long codePointCount_ = 0;
};
