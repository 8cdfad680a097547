#include "platform/atspi/FieldReader.h"

#include "platform/atspi/GObjectRef.h"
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

    if (!budget.arm(object))
        return std::nullopt;
    gchar *utf8 = atspi_text_get_text(textIface.get(), 0, -1, error.out());
    FocusedText field;
    field.text = fromUtf8(utf8);
    g_free(utf8);
    if (!answered(error, budget))
        return std::nullopt;

    long long count = -1;
    if (ToolkitOffsets::unitMatters(field.text)) {
        if (!budget.arm(object))
            return std::nullopt;
        count = atspi_text_get_character_count(textIface.get(), error.out());
        if (!answered(error, budget))
            return std::nullopt;
    }
    const ToolkitOffsets offsets(field.text, count);
    if (!offsets.known())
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
    field.selStart = clampToInt(offsets.toUtf16(start));
    field.selEnd = clampToInt(offsets.toUtf16(end));
    if (field.text.size() > kMaxUnits)
        field.text.resize(kMaxUnits);
    return field;
}
