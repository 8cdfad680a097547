// A hot key recorded in the settings dialog on the keyboard layout the session was started with
// (MV_LAYOUT, cz or us), by real key presses from the X server; each recorded combination is then
// grabbed and typed again while another program has the focus.
#include "DialogHarness.h"
#include "FindChild.h"
#include "Process.h"

#include "platform/HotKey.h"

#include <QCheckBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

struct Case {
    const char *keys;   // xdotool key names, typed in capture mode
    const char *caption;   // nullptr: passed over, the dialog goes on waiting
    std::uint16_t code;
};

// The digit row of the Czech layout types marks unshifted; Windows records the digits' codes.
const std::vector<Case> kCzech{
    {"ISO_Level3_Shift+k", "vlastní (Ctrl+Alt+K)", 49227},   // AltGr is Ctrl+Alt
    {"ctrl+ISO_Level3_Shift+k", "vlastní (Ctrl+Alt+K)", 49227},
    {"shift+ISO_Level3_Shift+k", "vlastní (Shift+Ctrl+Alt+K)", 57419},
    {"ctrl+alt+plus", "vlastní (Ctrl+Alt+1)", 49201},
    {"ctrl+alt+ecaron", "vlastní (Ctrl+Alt+2)", 49202},
    {"ctrl+alt+scaron", "vlastní (Ctrl+Alt+3)", 49203},
    {"ctrl+alt+ccaron", "vlastní (Ctrl+Alt+4)", 49204},
    {"ctrl+alt+rcaron", "vlastní (Ctrl+Alt+5)", 49205},
    {"ctrl+alt+zcaron", "vlastní (Ctrl+Alt+6)", 49206},
    {"ctrl+alt+yacute", "vlastní (Ctrl+Alt+7)", 49207},
    {"ctrl+alt+aacute", "vlastní (Ctrl+Alt+8)", 49208},
    {"ctrl+alt+iacute", "vlastní (Ctrl+Alt+9)", 49209},
    {"ctrl+alt+eacute", "vlastní (Ctrl+Alt+0)", 49200},
    {"shift+ctrl+alt+eacute", "vlastní (Shift+Ctrl+Alt+0)", 57392},   // the digit itself, shifted
    {"ctrl+alt+z", "vlastní (Ctrl+Alt+Z)", 49242},   // QWERTZ: the key with z is Z
    {"shift+ctrl+uring", nullptr, 0},   // VK_OEM_1, no printable code
    {"ctrl+alt+parenright", nullptr, 0},   // VK_OEM_6
};

const std::vector<Case> kUs{
    {"ctrl+alt+k", "vlastní (Ctrl+Alt+K)", 49227},
    {"Alt_R+k", "vlastní (Alt+K)", 32843},   // a US keyboard has no AltGr: right Alt is Alt
    {"ctrl+alt+1", "vlastní (Ctrl+Alt+1)", 49201},
    {"shift+ctrl+1", "vlastní (Shift+Ctrl+1)", 24625},
    {"ctrl+alt+y", "vlastní (Ctrl+Alt+Y)", 49241},
    {"shift+ctrl+semicolon", nullptr, 0},
    {"ctrl+alt+equal", nullptr, 0},
};

class LayoutKeys : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        const QString query = programOutput(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("layout:\\s+(\\S+)")).match(query);
        layout = match.captured(1);
        if (layout != QLatin1String("cz") && layout != QLatin1String("us"))
            GTEST_SKIP() << "no table for the keyboard layout " << layout.toStdString();
    }

    // Whether the test may change the server's key map: only in a session of its own.
    static bool ownSession() { return qEnvironmentVariableIsSet("MV_LAYOUT"); }

    static bool type(const char *keys)
    {
        return runProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"),
                                                      QStringLiteral("30"), QString::fromLatin1(keys)})
                   .exitCode == 0;
    }

    // Types the keys in capture mode; a press passed over is shown by the next one being recorded.
    void expectRecorded(const Case &c)
    {
        whileOpen([&] {
            chooseMode(0);
            chooseMode(2);
            hotKeys.clear();
            child<QCheckBox>(form, "CheckBox1")->setFocus();
            ASSERT_TRUE(form->isActiveWindow());
            ASSERT_TRUE(type(c.keys));
            if (!c.caption) {
                // Whatever reached the dialog changed nothing; the next combination is still taken.
                settle(200);
                EXPECT_TRUE(form->isRecordingKeys());
                ASSERT_TRUE(type("ctrl+alt+o"));
            }
            ASSERT_TRUE(QTest::qWaitFor([this] { return !hotKeys.empty(); }, 5000)) << "no key arrived";
            EXPECT_EQ(customCaption().toStdString(), c.caption ? c.caption : "vlastní (Ctrl+Alt+O)");
            EXPECT_EQ(hotKeys, std::vector<std::uint16_t>{c.caption ? c.code : std::uint16_t(49231)});
        });
    }

    QString layout;
};

// Another program in front: a small X client of its own that takes the focus.
class OtherProgram {
public:
    OtherProgram()
    {
        // Xt programs name no process on their windows: found by a title of their own.
        const QString title = QStringLiteral("other-program-%1").arg(QCoreApplication::applicationPid());
        process_.start(QStringLiteral("xmessage"),
                       {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                        QStringLiteral("+500+500"), QStringLiteral("another program")});
        process_.waitForStarted();
        window_ = programOutput(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                                 QLatin1Char('^') + title + QLatin1Char('$')})
                      .section(QLatin1Char('\n'), 0, 0)
                      .trimmed();
    }
    ~OtherProgram()
    {
        process_.kill();
        process_.waitForFinished();
    }
    bool takeFocus() const
    {
        if (window_.isEmpty())
            return false;
        runProgram(QStringLiteral("xdotool"),
                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_});
        return waitFor(
            [this] {
                return programOutput(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})
                           .trimmed() == window_;
            },
            3000);
    }

private:
    QProcess process_;
    QString window_;
};

TEST_F(LayoutKeys, CombinationsRecordAsOnWindowsAndThenFireTheHotKey)
{
    const std::vector<Case> &cases = layout == QLatin1String("cz") ? kCzech : kUs;
    OtherProgram other;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        expectRecorded(c);
        if (!c.caption || hotKeys.empty())
            continue;

        // The same keys, typed into another program, are the hot key now.
        HotKey hotKey(createHotKeyBackend());
        int presses = 0;
        hotKey.onHotKey = [&] { ++presses; };
        hotKey.setCode(hotKeys.back());
        hotKey.activate();
        ASSERT_TRUE(hotKey.granted());
        ASSERT_TRUE(other.takeFocus()) << "the other program never came to the front";
        ASSERT_TRUE(type(c.keys));
        EXPECT_TRUE(waitFor([&] { return presses == 1; }, 3000)) << "the hot key did not fire";
        settle(100);
        EXPECT_EQ(presses, 1);
    }
}

// Ctrl+Alt+F5 switches to the fifth console on an X server's own key map and reaches no program;
// with the server's keys turned off it records what Windows does: F5's code is 't', which names T.
TEST_F(LayoutKeys, CtrlAltF5BelongsToTheServerUnlessItsKeysAreOff)
{
    if (!ownSession())
        GTEST_SKIP() << "changes the key map: runs in the sessions of its own (MV_LAYOUT)";
    whileOpen([&] {
        chooseMode(0);
        chooseMode(2);
        hotKeys.clear();
        child<QCheckBox>(form, "CheckBox1")->setFocus();
        ASSERT_TRUE(type("ctrl+alt+F5"));
        settle(300);
        EXPECT_TRUE(hotKeys.empty());
        EXPECT_TRUE(form->isRecordingKeys());
    });

    ASSERT_EQ(runProgram(QStringLiteral("setxkbmap"),
                         {layout, QStringLiteral("-option"), QStringLiteral("srvrkeys:none")})
                  .exitCode,
              0);
    struct Restore {
        QString layout;
        ~Restore()
        {
            runProgram(QStringLiteral("setxkbmap"), {layout, QStringLiteral("-option"), QString()});
            settle(300);
        }
    } restore{layout};
    settle(300);
    expectRecorded({"ctrl+alt+F5", "vlastní (Ctrl+Alt+t)", 49236});

    HotKey hotKey(createHotKeyBackend());
    int presses = 0;
    hotKey.onHotKey = [&] { ++presses; };
    hotKey.setCode(49236);
    hotKey.activate();
    ASSERT_TRUE(hotKey.granted());
    OtherProgram other;
    ASSERT_TRUE(other.takeFocus());
    ASSERT_TRUE(type("ctrl+alt+t"));
    EXPECT_TRUE(waitFor([&] { return presses == 1; }, 3000));
}

}   // namespace
