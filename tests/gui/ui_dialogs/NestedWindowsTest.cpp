// The settings dialog and the partner search opened by the real main form on the test session's
// desktop: the program's windows on screen at the opening are shut until the close, and the
// windows an activation in the dialog's loop shows (preview window, alert, input box, error box)
// take real keys and clicks. A second opening while open only brings the dialog to the front.
#include "DesktopUser.h"
#include "Display.h"
#include "EventWait.h"
#include "FindChild.h"
#include "ModalHook.h"
#include "Session.h"
#include "XProbe.h"

#include "app/ErrorDialog.h"
#include "app/TrayApplication.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "ui/DesktopAlert.h"
#include "ui/NumberInputBox.h"
#include "ui/PartnerSearchDialog.h"
#include "ui/PreviewWindow.h"
#include "ui/SettingsDialog.h"
#include "ui/viewer/WebEngineModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

using DesktopUser::click;
using DesktopUser::copy;
using DesktopUser::type;

namespace {

// Card and input-box switches on, clipboard activation, preview in the program's window: no
// database is needed. The directory is a loopback port nobody listens on.
QByteArray settingsText(quint16 closedPort)
{
    return "[TForm4]\r\nEdit1_Text=27082440\r\nCheckBox2_Checked=True\r\nCheckBox4_Checked=True\r\n"
           "RadioGroup2_ItemIndex=1\r\nRadioGroup3_ItemIndex=1\r\n[LogOn]\r\nIP=127.0.0.1\r\nSQLport=" +
           QByteArray::number(closedPort) + "\r\n";
}

quint16 closedLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

bool onScreen(const QWidget *w)
{
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

class NestedWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        ASSERT_TRUE(dir.isValid());
        const QString ini = iniPath = dir.filePath(QStringLiteral("mirvaklon.INI"));
        writeSettings(settingsText(closedLoopbackPort()));
        ErrorBox::setPresenter([this](const QString &m) { errors << m; });
        // The browser engine's module is not beside the test: a card page shows the viewer's message.
        WebEngineModule::setFolders({dir.path()});
        probe = std::make_unique<XProbe>();
        form = std::make_unique<TrayApplication>(
            createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()), [ini] { return ini; });
        settings = std::make_unique<SettingsDialog>([ini] { return ini; }, [](std::uint16_t) {});
        form->setSettingsDialog(settings.get());
        box = std::make_unique<NumberInputBox>();
        form->setInputBox(box.get());
        search = std::make_unique<PartnerSearchDialog>(form->settings(), form->partnerPick());
        form->setPartnerSearch(search.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        search.reset();
        box.reset();
        settings.reset();
        ErrorBox::setPresenter({});
        QCoreApplication::processEvents();
    }

    void writeSettings(const QByteArray &text)
    {
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    DesktopAlert &alert() { return *form->alert(); }
    QPushButton *closeButtonOf(PreviewWindow *w) { return child<QPushButton>(w, "JvTransparentButton1"); }
    bool boxHasKeyboard() const
    {
        return box->isVisible() && probe->inputFocus() == xcb_window_t(box->winId());
    }
    bool isActive(const QWidget *w) const { return probe->activeWindow() == xcb_window_t(w->winId()); }
    // Whether the window manager stacks the window above another.
    bool stackedAbove(const QWidget *w, xcb_window_t other) const
    {
        const auto stack = probe->stacking();
        const auto at = [&](xcb_window_t x) {
            return std::find(stack.begin(), stack.end(), x) - stack.begin();
        };
        return at(xcb_window_t(w->winId())) > at(other);
    }
    // The preview window the main form shows, once it is on screen.
    // The preview window once on screen where the window manager keeps it: it is exposed before
    // the window manager's last move of it arrives, and a click at its place of before misses.
    PreviewWindow *previewOnScreen()
    {
        PreviewWindow *shown = nullptr;
        waitFor([&] {
            shown = form->previewWindow();
            return onScreen(shown);
        });
        if (!onScreen(shown))
            return nullptr;
        QRect before;
        waitFor(
            [&] {
                const QRect now = shown->geometry();
                const bool still = now == before;
                before = now;
                settle(100);
                return still;
            },
            2000);
        return onScreen(shown) ? shown : nullptr;
    }
    // A miss of the invoice lookup, as the lookup reports it.
    void miss(const QString &number)
    {
        form->lastMemory().miss(number);
        form->showNotFound(QStringLiteral("Náhled faktury %1 nebyl nalezen!").arg(number));
        ASSERT_TRUE(waitFor([&] { return probe->viewable(xcb_window_t(alert().winId())); }));
    }

    // Opens the dialog as `open` does (the main form's command), runs `during` inside its loop
    // once it is on screen and active, and closes it with a real click on `closeButton` unless
    // `during` did. A dialog still open after that fails the test and is closed.
    void whileOpen(QDialog &dialog, QWidget *closeButton, const std::function<void()> &open,
                   const std::function<void()> &during)
    {
        ModalHook hook(&dialog, [&] {
            dialog.activateWindow();
            EXPECT_TRUE(waitFor([&] { return onScreen(&dialog) && isActive(&dialog); }))
                << "the dialog did not come to the front";
            // Out from under the preview window, which stays on top at the right edge.
            dialog.move(20, 60);
            EXPECT_TRUE(waitFor([&] { return probe->geometry(xcb_window_t(dialog.winId())).x() < 100; }));
            during();
            if (dialog.isVisible())
                click(closeButton);
            if (!waitFor([&] { return !dialog.isVisible(); }, 2000)) {
                ADD_FAILURE() << "the dialog was still open";
                dialog.done(0);
            }
        });
        open();
        EXPECT_TRUE(hook.ran());
        EXPECT_FALSE(dialog.isVisible());
    }

    // Runs an opening of a dialog that is open already; whether it came back at once with the
    // dialog still open. A second loop would wait for the close, which a guard forces.
    static bool returnsAtOnce(QDialog &dialog, const std::function<void()> &open)
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { dialog.done(0); });
        guard.start(5000);
        QElapsedTimer took;
        took.start();
        open();
        return took.elapsed() < 2000 && dialog.isVisible();
    }

    QTemporaryDir dir;
    QString iniPath;
    QStringList errors;
    std::unique_ptr<XProbe> probe;
    std::unique_ptr<TrayApplication> form;
    std::unique_ptr<SettingsDialog> settings;
    std::unique_ptr<NumberInputBox> box;
    std::unique_ptr<PartnerSearchDialog> search;
};

TEST_F(NestedWindows, WindowsShownFromTheSettingsLoopTakeKeysAndClicksWhileTheEarlierOnesAreShut)
{
    // On screen before the opening: a preview window and another window of ours.
    form->showPreview(QStringLiteral("27082440"));
    const QPointer<PreviewWindow> earlier = previewOnScreen();
    ASSERT_TRUE(earlier);
    QWidget other(nullptr, Qt::Window);
    auto *otherButton = new QPushButton(QStringLiteral("jiné"), &other);
    int otherClicks = 0;
    QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
    other.setGeometry(40, 600, 200, 80);
    other.show();
    ASSERT_TRUE(waitFor([&] { return onScreen(&other); }));

    // And the alert, kept on screen by the pointer over it.
    miss("2024000990");
    const QPoint onAlert = alert().mapToGlobal(QPoint(alert().width() - 40, 10));
    ASSERT_TRUE(xdotool({"mousemove", QString::number(onAlert.x()), QString::number(onAlert.y())}));

    whileOpen(
        *settings, child<QPushButton>(settings, "JvTransparentButton1"), [&] { form->openSettings(); },
        [&] {
            // The windows of before are shut: they take no click.
            EXPECT_FALSE(alert().isEnabled());
            click(alert().messageLabel());
            settle(300);
            EXPECT_FALSE(box->isVisible()) << "a shut alert opened the box";
            EXPECT_FALSE(other.isEnabled());
            EXPECT_FALSE(earlier->isEnabled());
            click(otherButton);
            click(closeButtonOf(earlier));
            settle(300);
            EXPECT_EQ(otherClicks, 0);
            EXPECT_TRUE(onScreen(earlier)) << "a shut preview window closed";

            // A copied company number: its preview window answers, its "zavřít" closes it.
            copy("12345679");
            ASSERT_TRUE(waitFor([&] { return form->previewRequest() == "12345679"; }));
            PreviewWindow *card = previewOnScreen();
            ASSERT_NE(card, nullptr);
            EXPECT_TRUE(card->isEnabled());
            EXPECT_TRUE(waitFor([&] { return earlier.isNull(); })) << "the earlier preview stayed";
            click(closeButtonOf(card));
            EXPECT_TRUE(waitFor([&] { return form->previewWindow() == nullptr; }, 3000))
                << "zavřít did nothing";

            // A miss: its alert takes the click on its message, the input box that opens takes typing.
            miss("2024000999");
            EXPECT_TRUE(alert().isEnabled());
            ModalHook boxHook(box.get(), [&] {
                EXPECT_TRUE(waitFor([&] { return boxHasKeyboard(); })) << "the box did not get the keyboard";
                EXPECT_EQ(child<QLineEdit>(box, "Edit1")->selectedText(), "2024000999");
                type("12345679");
                EXPECT_TRUE(
                    waitFor([&] { return child<QLineEdit>(box, "Edit1")->text() == "12345679"; }, 2000))
                    << "the box took no keys: " << child<QLineEdit>(box, "Edit1")->text().toStdString();
                click(child<QPushButton>(box, "Button2"));
                if (box->isVisible()) {
                    ADD_FAILURE() << "OK did not close the box";
                    box->done(NumberInputBox::kCancel);
                }
            });
            click(alert().messageLabel());
            EXPECT_TRUE(waitFor([&] { return boxHook.ran() && !box->isVisible(); }, 15000))
                << "the message click opened no box";
            // The typed number was resolved: its card is shown, and it answers too.
            if (PreviewWindow *typed = previewOnScreen()) {
                EXPECT_EQ(form->previewRequest(), "12345679");
                click(closeButtonOf(typed));
                EXPECT_TRUE(waitFor([&] { return form->previewWindow() == nullptr; }, 3000));
            } else {
                ADD_FAILURE() << "the typed number showed no preview";
            }

            // An error box shown meanwhile takes a click.
            bool answered = false;
            QTimer::singleShot(0, [&] {
                QMessageBox *errorBox = nullptr;
                EXPECT_TRUE(waitFor([&] {
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (auto *m = qobject_cast<QMessageBox *>(w); m && onScreen(m))
                            errorBox = m;
                    return errorBox != nullptr;
                }));
                if (!errorBox)
                    return;
                click(errorBox->button(QMessageBox::Ok));
                answered = waitFor([&] { return !errorBox->isVisible(); }, 2000);
                if (!answered)
                    errorBox->reject();
            });
            showErrorDialog(QStringLiteral("Zkouška"));
            EXPECT_TRUE(answered) << "the error box took no click";
        });

    // Closed: the window of before is open again.
    EXPECT_TRUE(other.isEnabled());
    click(otherButton);
    EXPECT_TRUE(waitFor([&] { return otherClicks == 1; }, 1000)) << "opened again, the window took no click";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(NestedWindows, TheSettingsCommandWhileOpenOnlyRaisesTheDialogAndLeavesTheHotKeyOff)
{
    // The hot-key mode stored: the command turns the hot key off while the dialog is open and on
    // after the close.
    writeSettings(
        settingsText(closedLoopbackPort()).replace("RadioGroup3_ItemIndex=1", "RadioGroup3_ItemIndex=0"));
    whileOpen(
        *settings, child<QPushButton>(settings, "JvTransparentButton1"), [&] { form->openSettings(); },
        [&] {
            ASSERT_FALSE(form->hotKey()->active());
            // Another program in front, then the command again.
            ForeignWindow foreign(QStringLiteral("jine okno"), 300, 400);
            ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == foreign.window(); }));
            EXPECT_TRUE(returnsAtOnce(*settings, [&] { form->openSettings(); }));
            EXPECT_TRUE(waitFor([&] { return stackedAbove(settings.get(), foreign.window()); }, 3000))
                << "not brought to the front";
            EXPECT_FALSE(form->hotKey()->active()) << "the hot key went on with the dialog open";
            // As a lookup asks for a new company number: the field keeps its text.
            EXPECT_TRUE(returnsAtOnce(*settings, [&] { settings->openForNewCompany(); }));
            EXPECT_EQ(child<QLineEdit>(settings, "Edit1")->text(), "27082440");
            EXPECT_FALSE(child<QLineEdit>(settings, "Edit1")->isEnabled());
        });
    EXPECT_TRUE(form->hotKey()->active());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(NestedWindows, ThePartnerSearchGivesItsResultAndAnOpeningWhileOpenOnlyRaisesIt)
{
    // A preview window stays open through every opening: shut while the dialog is open, then
    // open again.
    form->showPreview(QStringLiteral("27082440"));
    const QPointer<PreviewWindow> preview = previewOnScreen();
    ASSERT_TRUE(preview);
    // Below the dialog, which is wider than the room the docked preview leaves.
    preview->setGeometry(600, 480, 600, 450);
    ASSERT_TRUE(waitFor([&] { return probe->geometry(xcb_window_t(preview->winId())).y() == 480; }));

    struct Case {
        const char *what;
        const char *button;   // the dialog's button clicked
        int result;
    };
    const std::vector<Case> cases{{"zobrazit kartu", "Button1", 1}, {"storno", "Button2", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int result = -1;
        whileOpen(
            *search, child<QPushButton>(search, c.button), [&] { result = search->openModal(); },
            [&] {
                EXPECT_FALSE(preview->isEnabled());
                // A window shown now takes typing.
                QLineEdit later;
                later.setGeometry(40, 600, 200, 30);
                later.show();
                EXPECT_TRUE(waitFor([&] { return onScreen(&later); }));
                click(&later);
                type("abc");
                EXPECT_TRUE(waitFor([&] { return later.text() == "abc"; }, 2000))
                    << later.text().toStdString();
                later.hide();

                // The search again, directly and as the tray menu asks: no second loop, no pick follows.
                const QString requestBefore = form->previewRequest();
                int again = -1;
                EXPECT_TRUE(returnsAtOnce(*search, [&] { again = search->openModal(); }));
                EXPECT_EQ(again, 0);
                EXPECT_TRUE(returnsAtOnce(*search, [&] { form->findPartner(); }));
                EXPECT_EQ(form->previewRequest(), requestBefore) << "a pick was processed";
            });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(preview->isEnabled());
    }
    // Open again, the preview window's "zavřít" answers.
    click(closeButtonOf(preview));
    EXPECT_TRUE(waitFor([&] { return form->previewWindow() == nullptr; }, 3000));
    // The directory is unreachable: what the search reports of it is the database tests' matter.
}

}   // namespace
