#include "DesktopUser.h"

#include "Session.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace DesktopUser {

void click(const QWidget *widget)
{
    // From the window's place as the window manager reported it: mapToGlobal() is not always
    // up to date for a window placed while it was shown (the preview window).
    const QWidget *window = widget->window();
    const QPoint p = window->geometry().topLeft() + widget->mapTo(window, widget->rect().center());
    EXPECT_TRUE(xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"}));
    settle(200);
}

void keys(const QStringList &names)
{
    EXPECT_TRUE(xdotool(QStringList{"key", "--delay", "30"} + names));
    settle(150);
}

void type(const QString &text)
{
    EXPECT_TRUE(xdotool({"type", "--delay", "30", text}));
    settle(150);
}

void copy(const QByteArray &text)
{
    runProgram("xclip", {"-selection", "clipboard", "-i"},
               {.timeoutMs = 5000, .input = text, .handleEvents = true});
}

}   // namespace DesktopUser
