// WindowShutter with real windows on the test session's desktop: which of the program's windows it
// shuts, real clicks on them while shut and after, and windows hidden or destroyed meanwhile.
#include "DesktopUser.h"
#include "Display.h"
#include "EventWait.h"

#include "ui/WindowShutter.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using DesktopUser::click;

namespace {

// A top-level window of ours: one button that counts its clicks, and an event filter on it that
// counts the presses it sees, as the alert takes the click on its message.
class ButtonWindow : public QWidget {
public:
    ButtonWindow(const QRect &place, Qt::WindowFlags flags = Qt::Window, QWidget *parent = nullptr) :
        QWidget(parent, flags), button(new QPushButton(QStringLiteral("klik"), this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(button);
        setGeometry(place);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        button->installEventFilter(this);
    }
    // Shown and on screen, framed and placed by the window manager.
    bool showOnScreen()
    {
        show();
        const bool exposed = waitFor([this] { return windowHandle() && windowHandle()->isExposed(); });
        settle(200);
        return exposed;
    }
    // A real click on the button; whether the button or the filter took it within a second.
    bool takesAClick()
    {
        const int before = clicks + filteredPresses;
        click(button);
        return waitFor([&] { return clicks + filteredPresses > before; }, 1000);
    }

    QPushButton *button;
    int clicks = 0;
    int filteredPresses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == button && event->type() == QEvent::MouseButtonPress)
            ++filteredPresses;
        return QWidget::eventFilter(watched, event);
    }
};

bool contains(const std::vector<QWidget *> &windows, const QWidget *w)
{
    return std::find(windows.begin(), windows.end(), w) != windows.end();
}

class Shutter : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        dialog = std::make_unique<QDialog>();
        dialog->setGeometry(500, 500, 200, 100);
        dialog->show();
        ASSERT_TRUE(waitFor([this] { return dialog->windowHandle()->isExposed(); }));
    }

    std::unique_ptr<QDialog> dialog;
};

TEST_F(Shutter, ShutsTheProgramsWindowsOnScreenUntilItGoes)
{
    struct Case {
        const char *what;
        std::function<std::unique_ptr<ButtonWindow>(QDialog &)> make;
        bool shown;
        bool shut;
    };
    const std::vector<Case> cases{
        {"a window on screen",
         [](QDialog &) { return std::make_unique<ButtonWindow>(QRect(20, 60, 150, 80)); }, true, true},
        {"a tool window on top, as the alert",
         [](QDialog &) {
             return std::make_unique<ButtonWindow>(
                 QRect(200, 60, 150, 80), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                              Qt::WindowDoesNotAcceptFocus);
         },
         true, true},
        {"a hidden window", [](QDialog &) { return std::make_unique<ButtonWindow>(QRect(380, 60, 150, 80)); },
         false, false},
        {"a window its owner disabled",
         [](QDialog &) {
             auto w = std::make_unique<ButtonWindow>(QRect(560, 60, 150, 80));
             w->setEnabled(false);
             return w;
         },
         true, false},
        {"a window of the dialog",
         [](QDialog &d) { return std::make_unique<ButtonWindow>(QRect(740, 60, 150, 80), Qt::Window, &d); },
         true, false},
        {"a window the window manager does not frame, as the tray icon",
         [](QDialog &) {
             return std::make_unique<ButtonWindow>(QRect(920, 60, 150, 80),
                                                   Qt::Window | Qt::BypassWindowManagerHint);
         },
         true, false},
    };
    std::vector<std::unique_ptr<ButtonWindow>> windows;
    for (const Case &c : cases) {
        windows.push_back(c.make(*dialog));
        if (c.shown) {
            ASSERT_TRUE(windows.back()->showOnScreen()) << c.what;
        }
    }
    const std::vector<bool> enabledBefore = [&] {
        std::vector<bool> e;
        for (const auto &w : windows)
            e.push_back(w->isEnabled());
        return e;
    }();

    ButtonWindow later(QRect(20, 300, 150, 80));
    {
        const WindowShutter shutter(dialog.get());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].what);
            EXPECT_EQ(contains(shutter.shutWindows(), windows[i].get()), cases[i].shut);
            EXPECT_EQ(windows[i]->isEnabled(), enabledBefore[i] && !cases[i].shut);
        }
        EXPECT_TRUE(dialog->isEnabled());
        // Real clicks: none on a shut window, as usual on the others on screen (an event filter
        // sees the clicks on a window its owner disabled, as always).
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].what);
            if (cases[i].shown && enabledBefore[i]) {
                EXPECT_EQ(windows[i]->takesAClick(), !cases[i].shut);
            }
        }

        // A window shown while the shutter lives answers.
        ASSERT_TRUE(later.showOnScreen());
        EXPECT_TRUE(later.isEnabled());
        EXPECT_TRUE(later.takesAClick());
        EXPECT_FALSE(contains(shutter.shutWindows(), &later));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(windows[i]->isEnabled(), enabledBefore[i]) << "not as before the shutter";
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (cases[i].shut) {
            EXPECT_TRUE(windows[i]->takesAClick()) << "opened again, the window took no click";
        }
    }
    EXPECT_TRUE(later.isEnabled());
}

TEST_F(Shutter, AWindowHiddenOrRaisedMeanwhileIsOpenedAtOnceAndADestroyedOneIsForgotten)
{
    ButtonWindow hidden(QRect(20, 60, 150, 80));
    ButtonWindow minimized(QRect(200, 60, 150, 80));
    auto destroyed = std::make_unique<ButtonWindow>(QRect(380, 60, 150, 80));
    ButtonWindow raised(QRect(560, 60, 150, 80));
    for (ButtonWindow *w : {&hidden, &minimized, destroyed.get(), &raised})
        ASSERT_TRUE(w->showOnScreen());
    {
        const WindowShutter shutter(dialog.get());
        ASSERT_EQ(shutter.shutWindows().size(), 4u);

        // Brought to the front by the program, as the alert is for a new message.
        EXPECT_FALSE(raised.takesAClick());
        raised.raise();
        EXPECT_TRUE(raised.isEnabled()) << "raised, the window stayed shut";
        EXPECT_TRUE(raised.takesAClick());

        hidden.hide();
        EXPECT_TRUE(hidden.isEnabled()) << "hidden, the window stayed shut";
        EXPECT_FALSE(contains(shutter.shutWindows(), &hidden));
        ASSERT_TRUE(hidden.showOnScreen());
        EXPECT_TRUE(hidden.takesAClick()) << "shown again, the window took no click";

        // Minimized by the window manager, a window is still the program's window on screen.
        minimized.showMinimized();
        settle(300);
        EXPECT_FALSE(minimized.isEnabled());
        minimized.showNormal();
        ASSERT_TRUE(waitFor([&] { return minimized.windowHandle()->isExposed(); }));
        EXPECT_FALSE(minimized.takesAClick());

        destroyed.reset();
        EXPECT_EQ(shutter.shutWindows(), std::vector<QWidget *>{&minimized});
    }
    EXPECT_TRUE(minimized.isEnabled());
    EXPECT_TRUE(minimized.takesAClick());
    EXPECT_TRUE(hidden.isEnabled());
}

}   // namespace
