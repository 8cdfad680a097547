#include "platform/atspi/TextWindow.h"

#include <algorithm>

TextWindow::Range TextWindow::around(long long count, long long selStart, long long selEnd,
                                     long long maxLength)
{
    count = std::max(count, 0LL);
    if (count <= maxLength)
        return {0, count};
    long long start = 0;
    if (selStart < selEnd && selEnd - selStart > maxLength) {
        start = selStart;   // the number searched for is the selection's first
    } else if (selStart <= selEnd) {
        // The selection (or the caret) in the middle, the rest split on both sides.
        const long long from = std::clamp(selStart, 0LL, count);
        const long long to = std::clamp(selEnd, 0LL, count);
        start = from + (to - from) / 2 - maxLength / 2;
    }
    start = std::clamp(start, 0LL, count - maxLength);
    return {start, start + maxLength};
}

namespace {

bool isLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool isHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

}   // namespace

void TextWindow::cutUnits(std::u16string &text, long long &selStart, long long &selEnd, std::size_t maxUnits)
{
    if (text.size() <= maxUnits)
        return;
    const auto size = static_cast<long long>(text.size());
    const Range kept = around(size, selStart, selEnd, static_cast<long long>(maxUnits));
    long long start = kept.start;
    long long end = kept.end;
    // A pair cut in two loses its half at the edge; the kept part only shrinks.
    if (start > 0 && isLow(text[std::size_t(start)]) && isHigh(text[std::size_t(start - 1)]))
        ++start;
    if (end < size && isLow(text[std::size_t(end)]) && isHigh(text[std::size_t(end - 1)]))
        --end;
    text = text.substr(std::size_t(start), std::size_t(end - start));
    selStart -= start;
    selEnd -= start;
}
