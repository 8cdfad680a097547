// The real main form in hot-key mode: Ctrl+Alt+O, pressed through xdotool while one of our target
// programs is in front, hands the digits of its focused field to the resolver. The company-number
// switch is on, so a valid company number shows up in the tray entry "poslední: N".
#include "FindChild.h"
#include "CaptureTarget.h"
#include "Display.h"
#include "app/TrayApplication.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Toolkit = CaptureTarget::Toolkit;

const QString kForgotten = QStringLiteral("poslední:");

class HotKeyCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.filePath(QStringLiteral("mirvaklon.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[TForm4]\r\nCheckBox2_Checked=True\r\nEdit1_Text=12345679\r\nRadioGroup3_ItemIndex=0\r\n");
        ErrorBox::setPresenter([this](const QString &m) { errors << m; });
    }
    void TearDown() override
    {
        form.reset();
        ErrorBox::setPresenter({});
        QCoreApplication::processEvents();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }

    void startForm()
    {
        const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
        form = std::make_unique<TrayApplication>(
            createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()), [ini] { return ini; });
        QCoreApplication::processEvents();
        ASSERT_TRUE(form->hotKey()->active());
        ASSERT_TRUE(form->hotKey()->granted());
    }
    QString lastEntry() const { return child<QAction>(form, "Posledn1")->text(); }
    // The resolver forgets the last number when it gets an empty text: a clean start for each case.
    void forget()
    {
        form->process(QString());
        ASSERT_EQ(lastEntry(), kForgotten);
    }
    void pressHotKey()
    {
        ASSERT_EQ(runProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+o")},
                             kWithEvents)
                      .exitCode,
                  0);
    }
    // Presses the hot key and waits for the resolver to show number.
    bool captures(const QString &number)
    {
        pressHotKey();
        return waitFor([&] { return lastEntry() == QStringLiteral("poslední: ") + number; }, 5000);
    }

    QTemporaryDir dir;
    QStringList errors;
    std::unique_ptr<TrayApplication> form;
};

struct Case {
    Toolkit toolkit;
    const char *widget;
    QString marked;
    QString number;
};

std::string name(const Case &c)
{
    return std::string(c.toolkit == Toolkit::Qt ? "Qt " : "GTK ") + c.widget + " \"" +
           c.marked.toStdString() + "\"";
}

TEST_F(HotKeyCapture, DigitsOfTheFocusedFieldInFrontReachTheResolver)
{
    startForm();
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const std::vector<Case> cases = {
        {Toolkit::Qt, "line", u"Faktura 1234|5679 zaplacena"_qs, u"12345679"_qs},
        {Toolkit::Gtk, "entry", u"Faktura 1000|0071 zaplacena"_qs, u"10000071"_qs},
        {Toolkit::Qt, "line", u"IČ: 12345679[, DIČ: CZ27082440]"_qs, u"27082440"_qs},
        {Toolkit::Gtk, "entry", u"IČ: 12345679[, DIČ: CZ25012347]"_qs, u"25012347"_qs},
        {Toolkit::Qt, "plain", u"řádek 1\n|45678901 další\n99"_qs, u"45678901"_qs},
        {Toolkit::Gtk, "view", u"řádek 1\n|60606061 další\n99"_qs, u"60606061"_qs},
        {Toolkit::Qt, "line", emoji + emoji + u" Čeština ž |77777778 x"_qs, u"77777778"_qs},
        {Toolkit::Gtk, "entry", emoji + emoji + u" Čeština ž 31415920| x"_qs, u"31415920"_qs},
    };
    for (const Case &c : cases) {
        forget();
        CaptureTarget target(c.toolkit, QString::fromLatin1(c.widget), c.marked);
        ASSERT_TRUE(target.ready()) << name(c) << ": " << target.error().toStdString();
        ASSERT_TRUE(target.isActive()) << name(c);
        EXPECT_TRUE(captures(c.number)) << name(c) << " gave " << lastEntry().toStdString();
    }
}

TEST_F(HotKeyCapture, FieldFocusedBeforeTheProgramStarted)
{
    // The reader never heard these fields gain the focus; while the hot key's grab is held GTK
    // does not even report them focused.
    const std::vector<Case> cases = {
        {Toolkit::Gtk, "entry", u"Faktura 2718|2819"_qs, u"27182819"_qs},
        {Toolkit::Qt, "line", u"Faktura 1010|1012"_qs, u"10101012"_qs},
    };
    for (const Case &c : cases) {
        form.reset();
        CaptureTarget target(c.toolkit, QString::fromLatin1(c.widget), c.marked);
        ASSERT_TRUE(target.ready()) << name(c) << ": " << target.error().toStdString();
        startForm();
        forget();
        ASSERT_TRUE(target.isActive()) << name(c);
        EXPECT_TRUE(captures(c.number)) << name(c) << " gave " << lastEntry().toStdString();
    }
}

TEST_F(HotKeyCapture, AStoppedProgramGivesNothingAndTheProgramGoesOn)
{
    startForm();
    CaptureTarget target(Toolkit::Gtk, QStringLiteral("entry"), u"Faktura 5050|5050"_qs);
    ASSERT_TRUE(target.ready()) << target.error().toStdString();
    ASSERT_TRUE(captures(u"50505050"_qs)) << lastEntry().toStdString();

    // The company card opened a window of ours; the stopped program must be the one in front.
    ASSERT_TRUE(target.activate());
    target.stop();
    ASSERT_TRUE(target.isActive());
    bool ticked = false;
    QTimer::singleShot(50, form.get(), [&] { ticked = true; });
    QElapsedTimer timer;
    timer.start();
    pressHotKey();
    ASSERT_TRUE(waitFor([&] { return lastEntry() == kForgotten; }, 5000)) << lastEntry().toStdString();
    // The press, the capture that gives up and the resolver: far from libatspi's 15 s.
    EXPECT_LE(timer.elapsed(), 1000);
    EXPECT_TRUE(waitFor([&] { return ticked; }, 1000)) << "the event loop goes on";

    target.resume();
    ASSERT_TRUE(target.activate());
    EXPECT_TRUE(captures(u"50505050"_qs)) << lastEntry().toStdString();
}

}   // namespace
