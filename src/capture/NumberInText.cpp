#include "capture/NumberInText.h"

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The first run of digits in text[begin, end).
QString firstRun(QStringView text, qsizetype begin, qsizetype end)
{
    qsizetype i = begin;
    while (i < end && !isDigit(text[i]))
        ++i;
    const qsizetype start = i;
    while (i < end && isDigit(text[i]))
        ++i;
    return text.mid(start, i - start).toString();
}

}   // namespace

QString numberInText(QStringView text, int s, int e)
{
    const qsizetype n = text.size();
    // 64-bit from here on: s - 1 must not overflow for any int.
    const qsizetype start = s;
    const qsizetype end = e;

    if (end > start)
        return firstRun(text, std::clamp<qsizetype>(start, 0, n), std::clamp<qsizetype>(end, 0, n));
    if (end < start)
        return firstRun(text, 0, n);

    // Caret: outside the text there are no digits, so a caret beyond the end finds nothing.
    if (start < 0 || start > n)
        return QString();
    qsizetype left = start;
    while (left > 0 && isDigit(text[left - 1]))
        --left;
    qsizetype right = start;
    while (right < n && isDigit(text[right]))
        ++right;
    return text.mid(left, right - left).toString();
}
