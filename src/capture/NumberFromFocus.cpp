/*
 * Reads the focused control within the budget, cuts its text and hands it with the selection to
 * numberInText.
 */
#include "capture/NumberFromFocus.h"

#include "capture/NumberInText.h"
#include "platform/FocusedText.h"

#include <algorithm>

namespace {
constexpr std::size_t kMaxUnits = 65534;
}   // namespace

QString numberFromFocusedField(FocusedTextReader &reader, std::chrono::milliseconds budget)
{
    FocusedText field;
    try {
        field = reader.read(budget);
    } catch (...) {
        return QString();   // a capture never fails: no answer is no text
    }
    const std::u16string &text = field.text;
    const std::size_t limit = std::min(text.size(), kMaxUnits);
    const std::size_t n =
        std::find(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(limit), u'\0') - text.begin();
    const QStringView t(text.data(), static_cast<qsizetype>(n));
    // The selection is not cut along with the text, so its offsets may lie beyond t; numberInText
    // copes with that.
    return numberInText(t, field.selStart, field.selEnd);
}
