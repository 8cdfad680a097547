/*
 * Reads the focused Qt object through its accessibility interface: text and selection when it has
 * a text interface, otherwise its name with the caret at 0. Without a focus or a valid interface,
 * and for a password field, the result is empty.
 */
#include "platform/atspi/OwnProcessText.h"

#include <QAccessible>
#include <QGuiApplication>

namespace {

std::u16string toU16(const QString &s)
{
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<std::size_t>(s.size()));
}

}   // namespace

FocusedText OwnProcessText::read()
{
    QObject *focus = QGuiApplication::focusObject();
    if (!focus)
        return {};
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus);
    if (!iface || !iface->isValid())
        return {};
    if (iface->state().passwordEdit)
        return {};
    QAccessibleTextInterface *text = iface->textInterface();
    if (!text)
        return {toU16(iface->text(QAccessible::Name)), 0, 0};

    FocusedText field;
    field.text = toU16(text->text(0, text->characterCount()));
    int start = 0;
    int end = 0;
    if (text->selectionCount() > 0)
        text->selection(0, &start, &end);
    // With no selection both are still 0, so this also covers that case; a negative cursor
    // position becomes 0.
    if (start == end)
        start = end = qMax(text->cursorPosition(), 0);
    field.selStart = start;
    field.selEnd = end;
    return field;
}
