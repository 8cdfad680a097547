#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

// The user at the test session's desktop, through xdotool: real pointer and key events that go
// through the X server and the window manager. Each step lets our events run for a moment after it.
namespace DesktopUser {

void click(const QWidget *widget);
void keys(const QStringList &names);
void type(const QString &text);
// Puts the text on the clipboard as another program does (xclip).
void copy(const QByteArray &text);

}   // namespace DesktopUser
