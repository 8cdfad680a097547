// The main form with its alert and input box: a click on the alert's message and an unrecognised
// copied text open the box, and its answer goes to the resolver as typed.
#include "Display.h"
#include "FindChild.h"
#include "ModalHook.h"
#include "Session.h"
#include "XProbe.h"

#include "Fixture.h"
#include "SeedData.h"
#include "app/TrayApplication.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "ui/DesktopAlert.h"
#include "ui/NumberInputBox.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// An invoice number of this year that Firma A's database does not hold: its lookup misses.
QString missingInvoice(const char *serial)
{
    return QString::number(QDate::currentDate().year()) + QLatin1String(serial);
}

class AlertWiring : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(); }
    static void TearDownTestSuite() { fixture_.reset(); }
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        ASSERT_TRUE(dir.isValid());
        const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Invoice, card and input-box switches on, clipboard monitoring; the lookups go to the
        // fixture's directory.
        f.write("[LogOn]\r\nIP=127.0.0.1\r\nSQLport=" + QByteArray::number(fixture_->directory().port()) +
                "\r\nPassword=" + QByteArray(seed::kDirectoryPassword) +
                "\r\n[TForm4]\r\nEdit1_Text=27082440\r\nCheckBox1_Checked=True\r\n"
                "CheckBox2_Checked=True\r\nCheckBox4_Checked=True\r\nRadioGroup3_ItemIndex=1\r\n");
        f.close();
        ErrorBox::setPresenter([this](const QString &m) { errors << m; });
        probe = std::make_unique<XProbe>();
        form = std::make_unique<TrayApplication>(
            createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()), [ini] { return ini; });
        box = std::make_unique<NumberInputBox>();
        form->setInputBox(box.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        box.reset();
        ErrorBox::setPresenter({});
        QCoreApplication::processEvents();
    }

    DesktopAlert &alert() { return *form->alert(); }
    QString entry() const { return child<QAction>(form, "Posledn1")->text(); }
    bool boxHasKeyboard() const
    {
        return box->isVisible() && probe->inputFocus() == xcb_window_t(box->winId());
    }

    // A real invoice lookup that misses: its alert comes on screen.
    void miss(const QString &number)
    {
        form->process(number);
        // The alert is made by the miss, as in the program: asked for earlier, its window would
        // exist before its first showing.
        ASSERT_TRUE(waitFor([&] { return !form->lookupJobs().running(); }, 15000));
        ASSERT_TRUE(waitFor([&] { return probe->viewable(xcb_window_t(alert().winId())); }, 15000));
        EXPECT_EQ(alert().messageText(), QStringLiteral("Náhled faktury %1 nebyl nalezen!").arg(number));
    }

    static void copy(const QByteArray &text)
    {
        runProgram("xclip", {"-selection", "clipboard", "-i"},
                   {.timeoutMs = 5000, .input = text, .handleEvents = true});
    }
    static void type(const QString &text)
    {
        ASSERT_TRUE(xdotool({"type", "--delay", "30", text}));
        settle(150);
    }
    static void click(QWidget *w, QPoint at = {})
    {
        const QPoint p = w->mapToGlobal(at.isNull() ? w->rect().center() : at);
        ASSERT_TRUE(xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"}));
    }

    QTemporaryDir dir;
    QStringList errors;
    std::unique_ptr<XProbe> probe;
    std::unique_ptr<TrayApplication> form;
    std::unique_ptr<NumberInputBox> box;
    static inline std::unique_ptr<mvtest::Fixture> fixture_;
};

TEST_F(AlertWiring, AClickOnTheMessageOpensTheBoxWithTheMissedNumberAndItsAnswerIsResolvedAsTyped)
{
    struct Case {
        const char *what;
        QString typed;   // replaces the selected text; empty: storno
        QString entryAfter;   // the tray entry
        QStringList errorsAfter;
    };
    const std::vector<Case> cases{
        {"storno", "", "poslední:", {}},
        // Not trimmed: a blank and seven digits is eight characters, and its blank is no digit.
        {"a blank before seven digits", " 1234567", "poslední:", {"' ' is not a valid integer value"}},
        {"a company number", "12345679", "poslední: 12345679", {}},
    };
    const QString missed = missingInvoice("000999");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        // A box that starts in its field.
        box = std::make_unique<NumberInputBox>();
        form->setInputBox(box.get());
        // A window of ours in the top-most band, as the preview window is.
        QWidget topMost(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        topMost.setGeometry(300, 200, 600, 500);
        topMost.show();
        ASSERT_TRUE(waitFor([&] { return probe->viewable(xcb_window_t(topMost.winId())); }));

        miss(missed);
        ASSERT_EQ(entry(), "poslední:");
        bool alertGone = false;
        ModalHook hook(box.get(), [&] {
            alertGone = !probe->viewable(xcb_window_t(alert().winId()));
            EXPECT_TRUE(waitFor([&] { return boxHasKeyboard(); }));
            EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), missed);
            EXPECT_EQ(child<QLineEdit>(box, "Edit1")->selectedText(), missed);
            EXPECT_FALSE(topMost.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            if (c.typed.isEmpty()) {
                click(child<QPushButton>(box, "Button1"));
            } else {
                type(c.typed);
                EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), c.typed);
                click(child<QPushButton>(box, "Button2"));
            }
            EXPECT_TRUE(waitFor([&] { return !box->isVisible(); }));
        });
        click(alert().messageLabel());
        ASSERT_TRUE(waitFor([&] { return hook.ran() && !box->isVisible(); }, 15000));
        EXPECT_TRUE(alertGone) << "the alert was still on screen with the box";
        EXPECT_EQ(entry(), c.entryAfter);
        EXPECT_EQ(errors, c.errorsAfter);
        EXPECT_EQ(form->lastMemory().lastInput(), missed);
        EXPECT_EQ(alert().phase(), DesktopAlert::Phase::Hidden);
    }
}

TEST_F(AlertWiring, AnUnrecognisedCopiedTextOpensTheBoxPrefilledAndACopyMeanwhileLeavesItAlone)
{
    ModalHook first(box.get(), [&] {
        EXPECT_TRUE(waitFor([&] { return boxHasKeyboard(); }));
        EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), "slovo");
        EXPECT_EQ(form->lastMemory().lastInput(), "slovo");
        // Another unrecognised text while the box is open: the box stays with its text, no error.
        copy("jiné slovo");
        settle(500);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), "slovo");
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_TRUE(waitFor([&] { return boxHasKeyboard(); }));
        type("12345679");
        click(child<QPushButton>(box, "Button2"));
    });
    copy("slovo");
    ASSERT_TRUE(waitFor([&] { return first.ran() && !box->isVisible(); }, 15000));
    EXPECT_EQ(entry(), "poslední: 12345679");
    EXPECT_EQ(form->previewRequest(), "12345679");

    // storno: nothing more; the last number is not forgotten.
    ModalHook second(box.get(), [&] {
        EXPECT_TRUE(waitFor([&] { return boxHasKeyboard(); }));
        EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), "")
            << "a copied text is trimmed before it is resolved";
        click(child<QPushButton>(box, "Button1"));
    });
    copy("  ");
    ASSERT_TRUE(waitFor([&] { return second.ran() && !box->isVisible(); }, 15000));
    EXPECT_EQ(entry(), "poslední: 12345679");
    EXPECT_TRUE(child<QAction>(form, "Posledn1")->isEnabled());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(AlertWiring, TheAlertWorksWhileTheBoxIsOpen)
{
    // A miss while the box waits, from another activation: the alert still answers the pointer.
    ModalHook hook(box.get(), [&] {
        EXPECT_TRUE(waitFor([&] { return boxHasKeyboard(); }));
        miss(missingInvoice("000998"));
        click(alert().closeButton());
        EXPECT_TRUE(waitFor([&] { return !probe->viewable(xcb_window_t(alert().winId())); }, 1000))
            << "the close button did nothing";

        miss(missingInvoice("000997"));
        click(alert().messageLabel());
        EXPECT_TRUE(waitFor([&] { return !probe->viewable(xcb_window_t(alert().winId())); }, 1000))
            << "the message click did nothing";
        // The box was open already: it keeps its text and stays the only one.
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(child<QLineEdit>(box, "Edit1")->text(), "slovo");
        EXPECT_TRUE(waitFor([&] { return boxHasKeyboard(); }));
        click(child<QPushButton>(box, "Button1"));
    });
    copy("slovo");
    ASSERT_TRUE(waitFor([&] { return hook.ran() && !box->isVisible(); }, 15000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}   // namespace
