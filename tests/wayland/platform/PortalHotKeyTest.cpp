// The hot key bound through the desktop portal of a real KWin session, the keys typed through
// KWin's fake input as a keyboard would (tests/support/KwinKeys.cpp).
#include "platform/portal/PortalHotKeyBackend.h"

#include "EventWait.h"

#include <QDBusConnection>
#include <QProcess>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr std::uint16_t kCtrlAltO = 0x4000 | 0x8000 | 'O';
constexpr std::uint16_t kCtrlAltK = 0x4000 | 0x8000 | 'K';
constexpr std::uint16_t kCtrlShiftF5 = 0x4000 | 0x2000 | 0x74;
constexpr std::uint16_t kCtrlAltL = 0x4000 | 0x8000 | 'L';
constexpr std::uint16_t kCtrlAltP = 0x4000 | 0x8000 | 'P';

void type(const QStringList &combinations)
{
    QProcess keys;
    // The program the session's desktop file lets use KWin's fake input.
    keys.start(qEnvironmentVariable("MV_FAKE_INPUT_PROGRAM"), combinations);
    ASSERT_TRUE(keys.waitForFinished(10000));
    ASSERT_EQ(keys.exitCode(), 0) << keys.readAllStandardError().toStdString();
}

// A backend with what it reported. The desktop keeps what each name was given for the rest of
// the session: each test uses names and combinations of its own.
struct Watched {
    explicit Watched(const QString &name = QStringLiteral("mirvaklon-test")) : backend(name)
    {
        backend.onPressed = [this] { ++presses; };
        backend.onGrantChanged = [this](bool yes) { grant = yes; };
    }
    // Grabs and waits for the portal's answer.
    std::optional<bool> grab(std::uint16_t code)
    {
        grant.reset();
        EXPECT_TRUE(backend.grab(code));
        waitFor([this] { return grant.has_value(); }, 10000);
        return grant;
    }
    // Presses after typing: each combination's press reported, or none within a second.
    int pressesAfter(const QStringList &combinations)
    {
        const int before = presses;
        type(combinations);
        settle(1000);
        return presses - before;
    }

    PortalHotKeyBackend backend;
    int presses = 0;
    std::optional<bool> grant;
};

class PortalHotKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        const bool available =
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && PortalHotKeyBackend::available();
        // In the KWin session the portal must answer; elsewhere there is nothing to test.
        if (qEnvironmentVariable("MV_COMPOSITOR") == QStringLiteral("kwin"))
            ASSERT_TRUE(available) << "the KWin session's portal offers no global shortcuts";
        else if (!available)
            GTEST_SKIP() << "needs a Wayland session whose portal offers global shortcuts";
    }
};

TEST_F(PortalHotKey, TheRecordedCombinationIsBoundAndOnlyItFires)
{
    Watched hotKey;
    ASSERT_EQ(hotKey.grab(kCtrlAltO), true);
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+alt+o"}), 1);
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+alt+k", "alt+o", "ctrl+o", "o"}), 0);
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+alt+o", "ctrl+alt+o"}), 2);

    // Another combination recorded: the new one fires, the old one no longer.
    ASSERT_EQ(hotKey.grab(kCtrlAltK), true);
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+alt+k"}), 1);
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+alt+o"}), 0);

    ASSERT_EQ(hotKey.grab(kCtrlShiftF5), true);
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+shift+f5"}), 1);
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+f5", "ctrl+alt+k"}), 0);

    hotKey.backend.ungrab();
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+shift+f5"}), 0);
}

// A combination another program holds on the desktop stays that program's: it never fires for
// us. Plasma 5.27's first answer names the keys asked for, not those given; from the next session
// on it reports none for that shortcut, and the hot key counts as not granted. Another
// combination is still ours to take.
TEST_F(PortalHotKey, ACombinationAnotherProgramHoldsStaysItsOwn)
{
    Watched other(QStringLiteral("another-program"));
    ASSERT_EQ(other.grab(kCtrlAltL), true);
    EXPECT_EQ(other.pressesAfter({"ctrl+alt+l"}), 1);

    Watched hotKey(QStringLiteral("mirvaklon-second"));
    EXPECT_TRUE(hotKey.grab(kCtrlAltL).has_value());
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+alt+l"}), 0);
    EXPECT_EQ(other.presses, 2);

    EXPECT_EQ(hotKey.grab(kCtrlAltL), false);
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+alt+l"}), 0);

    ASSERT_EQ(hotKey.grab(kCtrlAltP), true);
    EXPECT_EQ(hotKey.pressesAfter({"ctrl+alt+p"}), 1);
    EXPECT_EQ(other.presses, 3);
}

}   // namespace
