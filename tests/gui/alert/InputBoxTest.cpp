// The input box NumberInputBox on the test session's desktop, with real keys and clicks.
#include "Display.h"
#include "FindChild.h"
#include "ModalHook.h"
#include "Session.h"
#include "XProbe.h"

#include "core/ErrorBox.h"
#include "ui/NumberInputBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs the box modally while real input drives it. Since ask() does not return until the box
// closes, each test hands its actions to open(), which runs them inside the modal loop.
class InputBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        probe = std::make_unique<XProbe>();
        box = std::make_unique<NumberInputBox>();
        // Errors are gathered in a list instead of being presented, so that a test can check that
        // there were none.
        ErrorBox::setPresenter([this](const QString &m) { errors << m; });
    }
    void TearDown() override
    {
        box.reset();
        // The presenter holds a pointer to this fixture and must not outlive it. It is removed
        // only after the box is destroyed, so an error raised during that is still gathered.
        ErrorBox::setPresenter({});
        QCoreApplication::processEvents();
    }

    xcb_window_t window() const { return xcb_window_t(box->winId()); }
    // The keyboard goes to the box: the server's input focus is its window.
    bool hasKeyboard() const { return box->isVisible() && probe->inputFocus() == window(); }

    // Opens the box with the text; `during` runs inside its modal loop once it is on screen and
    // has the keyboard. Whatever is still open afterwards is closed with storno (and the test fails).
    std::optional<QString> open(const QString &text, const std::function<void()> &during)
    {
        // Has to be set up before ask(), which blocks. The wait for the keyboard comes before the
        // actions because keys sent earlier would go to another window.
        ModalHook hook(box.get(), [&] {
            EXPECT_TRUE(waitFor([&] { return hasKeyboard(); })) << "the box did not get the keyboard";
            during();
            // A failed ASSERT inside `during` leaves only that lambda, so the box may still be
            // open here. Without closing it, ask() would never return and the test would hang.
            if (box->isVisible()) {
                ADD_FAILURE() << "the box was still open";
                box->done(NumberInputBox::kCancel);
            }
        });
        const std::optional<QString> answer = box->ask(text);
        // Without this, a test whose actions never ran could pass with nothing checked.
        EXPECT_TRUE(hook.ran());
        EXPECT_FALSE(box->isVisible());
        return answer;
    }

    static void keys(const QStringList &names)
    {
        // The options must come before the key names. The keys go to whatever window has the
        // server's focus, and the pause afterwards lets callers check the outcome at once.
        ASSERT_TRUE(xdotool(QStringList{"key", "--delay", "30"} + names));
        settle(150);
    }
    static void type(const QString &text)
    {
        ASSERT_TRUE(xdotool({"type", "--delay", "30", text}));
        settle(150);
    }
    static void click(QWidget *w)
    {
        const QPoint p = w->mapToGlobal(w->rect().center());
        ASSERT_TRUE(xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"}));
        settle(150);
    }
    // Object name of the control with Qt's focus, or "none". It is useful only after
    // nameControls() has run for the current box.
    static QString focusName()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none";
    }
    // Gives the controls the names that focusName() reports. The names belong to the widgets, so a
    // test that makes a new box would have to call this again.
    void nameControls()
    {
        child<QLineEdit>(box, "Edit1")->setObjectName("Edit1");
        child<QPushButton>(box, "Button1")->setObjectName("Button1");
        child<QPushButton>(box, "Button2")->setObjectName("Button2");
    }

    std::unique_ptr<XProbe> probe;
    std::unique_ptr<NumberInputBox> box;
    QStringList errors;
};

TEST_F(InputBox, FormAsBuilt)
{
    EXPECT_EQ(box->windowTitle(), "TarVel náhledy");
    EXPECT_EQ(box->size(), QSize(369, 117));
    EXPECT_EQ(box->minimumSize(), box->maximumSize()) << "not resizable";
    const Qt::WindowFlags flags = box->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));

    struct Control {
        QWidget *widget;
        QString text;
        QRect place;   // an empty size: only the place is fixed
    };
    // The label's size depends on the font, so it is given as 0 by 0. QSize::isEmpty() is then
    // true, and only the position is compared below.
    const std::vector<Control> controls{
        {child<QLabel>(box, "Label1"), "Vložte/opravte číslo dokladu/IČ", {32, 32, 0, 0}},
        {child<QLineEdit>(box, "Edit1"), "", {226, 29, 121, 21}},
        {child<QPushButton>(box, "Button1"), "storno", {272, 72, 75, 25}},
        {child<QPushButton>(box, "Button2"), "OK", {191, 72, 75, 25}},
    };
    for (const Control &c : controls) {
        SCOPED_TRACE(c.text.toStdString());
        // The casts pick the checks that suit the kind of control. The edit field matches neither,
        // so only its place is compared.
        if (auto *label = qobject_cast<QLabel *>(c.widget)) {
            EXPECT_EQ(label->text(), c.text);
        }
        if (auto *button = qobject_cast<QPushButton *>(c.widget)) {
            EXPECT_EQ(button->text(), c.text);
            // With a default button, Enter in the field would press it. Enter has to do nothing
            // there.
            EXPECT_FALSE(button->isDefault());
            EXPECT_FALSE(button->autoDefault());
        }
        if (c.place.size().isEmpty())
            EXPECT_EQ(c.widget->pos(), c.place.topLeft());
        else
            EXPECT_EQ(c.widget->geometry(), c.place);
    }
    EXPECT_LT(child<QLabel>(box, "Label1")->geometry().right(), child<QLineEdit>(box, "Edit1")->x())
        << "the prompt runs into the field";

    // The tab order with real Tab presses, round and back.
    nameControls();
    QStringList order;
    open("", [&] {
        // Notes the focus before each Tab: Edit1, Button1, Button2, and Edit1 again after the
        // wrap. The fourth Tab leads to Button1, and Shift+Tab then goes back to Edit1.
        for (int i = 0; i < 4; ++i) {
            order << focusName();
            keys({"Tab"});
        }
        order << focusName();
        keys({"shift+Tab"});
        order << focusName();
        // Ends the modal loop. The result checked after open() comes from this click.
        click(child<QPushButton>(box, "Button1"));
    });
    EXPECT_EQ(order, (QStringList{"Edit1", "Button1", "Button2", "Edit1", "Button1", "Edit1"}));
    EXPECT_EQ(box->result(), NumberInputBox::kCancel);
}

TEST_F(InputBox, KeysAndButtonsGiveTheirResultsAndTheTextAsTyped)
{
    struct Case {
        const char *what;
        std::function<void(NumberInputBox &)> act;
        int result;
    };
    // click() and keys() are static, which is why these lambdas can call them without capturing
    // anything.
    const std::vector<Case> cases{
        {"OK clicked", [](NumberInputBox &b) { click(child<QPushButton>(&b, "Button2")); },
         NumberInputBox::kOk},
        {"storno clicked", [](NumberInputBox &b) { click(child<QPushButton>(&b, "Button1")); },
         NumberInputBox::kCancel},
        {"caption's close button (window manager's close)", [](NumberInputBox &) { keys({"alt+F4"}); },
         NumberInputBox::kCancel},
        {"Enter on the focused OK",
         [](NumberInputBox &) {
             // The focus starts in the field, and the tab order puts storno before OK: one Tab
             // reaches storno, two reach OK.
             keys({"Tab", "Tab", "Return"});
         },
         NumberInputBox::kOk},
        {"Enter on the focused storno",
         [](NumberInputBox &) {
             keys({"Tab", "Return"});
         },
         NumberInputBox::kCancel},
        {"space on the focused OK",
         [](NumberInputBox &) {
             keys({"Tab", "Tab", "space"});
         },
         NumberInputBox::kOk},
        {"keypad Enter on the focused storno",
         [](NumberInputBox &) {
             keys({"Tab", "KP_Enter"});
         },
         NumberInputBox::kCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh box each time: each case starts in the field.
        box = std::make_unique<NumberInputBox>();
        const std::optional<QString> answer = open("2024000999", [&] {
            // Enter and Escape in the field do nothing; the text is replaced as typed, blanks kept.
            keys({"Return", "Escape", "KP_Enter"});
            EXPECT_TRUE(box->isVisible());
            // The opening text is wholly selected, so the first character typed replaces it. The
            // blanks at both ends and in the middle would show up any trimming.
            type(" 2024 000123 ");
            EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), " 2024 000123 ");
            c.act(*box);
            // Waits for the box to close by itself, since open() counts a box that is still
            // visible as a failure.
            EXPECT_TRUE(waitFor([&] { return !box->isVisible(); }, 3000)) << "did not close";
        });
        EXPECT_EQ(box->result(), c.result);
        if (c.result == NumberInputBox::kOk)
            EXPECT_EQ(answer, std::optional<QString>(" 2024 000123 "));
        else
            EXPECT_EQ(answer, std::nullopt);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(InputBox, FocusStartsInTheSelectedFieldAndReturnsToTheLastControl)
{
    nameControls();
    // First opening: the field, its whole text selected.
    open("2024000999", [&] {
        EXPECT_EQ(focusName(), "Edit1");
        EXPECT_EQ(child<QLineEdit>(box, "Edit1")->selectedText(), "2024000999");
        // The way each opening is closed sets up the next one. This click leaves the focus on
        // Button1, where the second opening must start.
        click(child<QPushButton>(box, "Button1"));
    });
    // Each later opening: the control that had the focus at the last closing.
    open("1", [&] {
        EXPECT_EQ(focusName(), "Button1");
        // Tab moves from Button1 to Button2, and the space presses it, so the box closes with the
        // focus there.
        keys({"Tab", "space"});
    });
    open("2", [&] {
        EXPECT_EQ(focusName(), "Button2");
        // From the last control, Tab wraps round to the field. Closing with Alt+F4 then leaves the
        // focus in it.
        keys({"Tab"});
        EXPECT_EQ(focusName(), "Edit1");
        keys({"alt+F4"});
    });
    open("1100000123", [&] {
        EXPECT_EQ(focusName(), "Edit1");
        EXPECT_EQ(child<QLineEdit>(box, "Edit1")->selectedText(), "1100000123")
            << "a field entered anew has its text selected";
        // A single "5" as the whole text shows that the selection was live and typing replaced it.
        type("5");
        EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), "5");
        click(child<QPushButton>(box, "Button1"));
    });
}

TEST_F(InputBox, ComesAboveAStayOnTopWindowTakesTheKeyboardAndIsCentred)
{
    // A window of ours in the top-most band, as the preview window is, and the user at work in
    // another program.
    QWidget topMost(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    topMost.setWindowTitle("stay on top");
    topMost.setGeometry(200, 100, 900, 800);
    topMost.show();
    ASSERT_TRUE(waitFor([&] { return probe->viewable(xcb_window_t(topMost.winId())); }));
    ForeignWindow other(QStringLiteral("jine okno"), 300, 400);
    // Makes sure that another program really has the activation first, so the box has to win it.
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == other.window(); }));

    // The second round starts with the box moved away by the first and with the other window no
    // longer on top. It has to be centred and get the keyboard all the same.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        open("2024000999", [&] {
            // The window manager follows the focus a moment later.
            EXPECT_TRUE(waitFor([&] { return probe->activeWindow() == window(); }, 2000))
                << probe->activeWindow() << " active, the box is " << window();
            const auto stack = probe->stacking();
            // Position in the window manager's stack, which runs from bottom to top, so a greater
            // number means higher up.
            const auto at = [&](xcb_window_t w) {
                return std::find(stack.begin(), stack.end(), w) - stack.begin();
            };
            EXPECT_GT(at(window()), at(xcb_window_t(topMost.winId())));
            EXPECT_GT(at(window()), at(other.window()));
            // The stay-on-top window left the top-most band and is still shown.
            EXPECT_FALSE(topMost.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_FALSE(probe->atomNames(xcb_window_t(topMost.winId()), "_NET_WM_STATE")
                             .contains("_NET_WM_STATE_ABOVE"));
            // Qt hides a widget when its window flags are changed, so the window must have been
            // shown again after losing its flag.
            EXPECT_TRUE(probe->viewable(xcb_window_t(topMost.winId())));

            // Its frame is centred in the work area.
            const QRect frame = probe->geometry(probe->frameOf(window()));
            const QRect area = probe->workArea();
            // One pixel of tolerance for odd and even sizes. In an area 1280 wide from 0, the
            // centre is 639. A frame 369 wide has its centre at 639 from x = 455 and at 640 from x
            // = 456, and both pass.
            EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << frame.x() << " " << area.x();
            EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << frame.y() << " " << area.y();

            if (opening == 1)   // for a person to look at
                runProgram(
                    "import",
                    {"-window", QString::number(probe->frameOf(window())), MV_BINARY_DIR "/input-box.png"},
                    kOnTheDesktop);
            // The keyboard really reaches it.
            type("77");
            EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), "77");
            // Moved away by the user, it comes back to the centre at the next opening.
            ASSERT_TRUE(xdotool({"windowmove", QString::number(window()), "20", "700"}));
            // The move must have reached the server before the box closes. Otherwise the centring
            // check in the second round would prove nothing.
            EXPECT_TRUE(waitFor(
                [&] { return probe->geometry(probe->frameOf(window())).topLeft() != frame.topLeft(); },
                2000));
            keys({"alt+F4"});
        });
        // The user goes back to the other program meanwhile.
        other.activate();
        ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == other.window(); }));
    }
    EXPECT_FALSE(topMost.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "nothing puts it back";
}

TEST_F(InputBox, ARequestWhileOpenRaisesItAndKeepsItsText)
{
    // The outer level tells whether the nested call came back at all, the inner one what it
    // answered. A plain optional could not tell "never asked" from "no answer".
    std::optional<std::optional<QString>> nested;
    // Declared outside the lambda so that the window still exists while the box is being raised
    // over it and closed.
    std::unique_ptr<QWidget> newcomer;
    const std::optional<QString> answer = open("2024000999", [&] {
        // Another activation during the modal box puts a new top-most window over it.
        newcomer =
            std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                   Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        // Together with the flag against accepting focus, this keeps the keyboard with the box.
        // The newcomer changes only the stacking.
        newcomer->setAttribute(Qt::WA_ShowWithoutActivating);
        // 20 pixels larger than the box's frame on each side, so it covers the box completely.
        newcomer->setGeometry(box->frameGeometry().adjusted(-20, -20, 20, 20));
        newcomer->show();
        // The newcomer must be seen on top first. Otherwise the check for raising could pass with
        // the box never having been covered.
        ASSERT_TRUE(waitFor([&] {
            const auto s = probe->stacking();
            return !s.empty() && s.back() == xcb_window_t(newcomer->winId());
        }));
        // ... and then asks for the box again.
        nested = box->ask("1100000123");
        // Reached while the first ask() is still running, so the nested one must return at once
        // and not wait for the box to close.
        ASSERT_TRUE(waitFor([&] {
            const auto s = probe->stacking();
            return !s.empty() && s.back() == window();
        })) << "not raised";
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), "2024000999");
        click(child<QPushButton>(box, "Button2"));
    });
    // Stops the test here if the nested call never returned, because the next line dereferences
    // the outer optional.
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(*nested, std::nullopt) << "the second request gets no answer";
    EXPECT_EQ(answer, std::optional<QString>("2024000999"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}   // namespace
