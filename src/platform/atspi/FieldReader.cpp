#include "platform/atspi/FieldReader.h"

#include "platform/atspi/GObjectRef.h"
#include "platform/atspi/TextWindow.h"
#include "platform/atspi/ToolkitOffsets.h"

#include <algorithm>
#include <climits>

namespace {

// On a program's own connection libatspi reports a timeout as an empty answer without an error.
bool answered(const GErrorSlot &error, const CallBudget &budget)
{
    return !error.set() && !budget.lastCallTimedOut();
}

std::u16string fromUtf8(const gchar *utf8)
{
    if (!utf8)
        return {};
    glong units = 0;
    gunichar2 *utf16 = g_utf8_to_utf16(utf8, -1, nullptr, &units, nullptr);
    if (!utf16)
        return {};
    std::u16string text(reinterpret_cast<const char16_t *>(utf16), static_cast<std::size_t>(units));
    g_free(utf16);
    return text;
}

int clampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}   // namespace

std::optional<FocusedText> FieldReader::read(AtspiAccessible *object, CallBudget &budget)
{
    GErrorSlot error;

    if (!budget.arm(object))
        return std::nullopt;
    const AtspiRole role = atspi_accessible_get_role(object, error.out());
    if (!answered(error, budget))
        return std::nullopt;
    // Never read a password field; other programs cannot read them on Windows either.
    if (role == ATSPI_ROLE_PASSWORD_TEXT)
        return FocusedText{};

    if (!budget.arm(object))
        return std::nullopt;
    // The interface list is cached by libatspi after the first question.
    const GRef<AtspiText> textIface(atspi_accessible_get_text_iface(object));
    if (!textIface) {
        if (!budget.arm(object))
            return std::nullopt;
        gchar *name = atspi_accessible_get_name(object, error.out());
        std::u16string text = fromUtf8(name);
        g_free(name);
        if (!answered(error, budget))
            return std::nullopt;
        if (text.size() > kMaxUnits)
            text.resize(kMaxUnits);
        return FocusedText{std::move(text), 0, 0};
    }

    // The count, selection and caret first: they tell which part of the text to read.
    if (!budget.arm(object))
        return std::nullopt;
    const long long count = atspi_text_get_character_count(textIface.get(), error.out());
    if (!answered(error, budget))
        return std::nullopt;

    if (!budget.arm(object))
        return std::nullopt;
    const gint selections = atspi_text_get_n_selections(textIface.get(), error.out());
    if (!answered(error, budget))
        return std::nullopt;
    long long start = 0;
    long long end = 0;
    bool haveSelection = false;
    if (selections > 0) {
        if (!budget.arm(object))
            return std::nullopt;
        AtspiRange *range = atspi_text_get_selection(textIface.get(), 0, error.out());
        if (range) {
            start = range->start_offset;
            end = range->end_offset;
            g_free(range);
        }
        if (!answered(error, budget))
            return std::nullopt;
        haveSelection = start != end && start >= 0 && end >= 0;
    }
    if (!haveSelection) {
        if (!budget.arm(object))
            return std::nullopt;
        const gint caret = atspi_text_get_caret_offset(textIface.get(), error.out());
        if (!answered(error, budget))
            return std::nullopt;
        // No caret (-1) counts as no selection: 0, 0.
        start = end = std::max(caret, 0);
    }

    // At most kMaxUnits characters around the selection, in the toolkit's unit: the whole text
    // when it is no longer. Characters beyond U+FFFF make that up to twice as many UTF-16 units;
    // those are cut below, once the text is in UTF-16. Without a count, all of it (-1: to the end).
    const bool counted = count >= 0;
    const TextWindow::Range window =
        counted ? TextWindow::around(count, start, end, static_cast<long long>(kMaxUnits))
                : TextWindow::Range{0, -1};
    if (!budget.arm(object))
        return std::nullopt;
    gchar *utf8 =
        atspi_text_get_text(textIface.get(), clampToInt(window.start), clampToInt(window.end), error.out());
    FocusedText field;
    field.text = fromUtf8(utf8);
    g_free(utf8);
    if (!answered(error, budget))
        return std::nullopt;

    // The unit shows in the part read as it does in a whole text: its length is the number of
    // characters asked for.
    const ToolkitOffsets offsets(field.text, counted ? window.end - window.start : count);
    if (!offsets.known())
        return std::nullopt;
    long long selStart = offsets.toUtf16(start - window.start);
    long long selEnd = offsets.toUtf16(end - window.start);
    TextWindow::cutUnits(field.text, selStart, selEnd, kMaxUnits);
    field.selStart = clampToInt(selStart);
    field.selEnd = clampToInt(selEnd);
    return field;
}
