// The application hot key over the Win32 backend, pressed through SendInput.
#include "platform/HotKey.h"
#include "platform/win32/Win32HotKeyBackend.h"
#include "support/ChildProcess.h"
#include "support/Keyboard.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace std::chrono_literals;

namespace {

// 0xC04F in hexadecimal: 0x8000 for Alt, 0x4000 for Ctrl and 0x4F for the letter O.
constexpr std::uint16_t kCtrlAltO = 49231;

struct HotKeyTest : ::testing::Test {
    HotKeyTest() : hotKey(std::make_unique<Win32HotKeyBackend>())
    {
        hotKey.onHotKey = [this] { ++presses; };
    }
    // Runs after a failed assertion too. Key state is shared by the whole desktop, so a modifier
    // left down would change the combinations pressed by the next test.
    ~HotKeyTest() override { Keyboard::releaseModifiers(); }

    // Presses after the keys went through and any late report had time to arrive.
    int pressesAfter(const std::vector<unsigned short> &keys)
    {
        presses = 0;
        Keyboard::press(keys);
        // Ends at the first report, so a working key costs little time. The fixed wait after it
        // catches a second report, and an expected zero takes the full 800 ms.
        pumpUntil([this] { return presses > 0; }, 600ms);
        pumpFor(200ms);
        return presses;
    }

    HotKey hotKey;
    int presses = 0;
};

struct Combination {
    const char *name;
    std::uint16_t code;
    std::vector<unsigned short> fires;   // exactly the combination
    std::vector<unsigned short> doesNotFire;   // a near miss
};

TEST_F(HotKeyTest, TheCodesModifiersAndKeyAreTheRegisteredCombination)
{
    const Combination combinations[] = {
        {"Ctrl+Alt+O", kCtrlAltO, {VK_CONTROL, VK_MENU, 'O'}, {VK_CONTROL, 'O'}},
        {"Ctrl+Alt+O, one modifier too many",
         kCtrlAltO,
         {VK_MENU, VK_CONTROL, 'O'},
         {VK_SHIFT, VK_CONTROL, VK_MENU, 'O'}},
        {"Shift+Ctrl+1", 0x2000 | 0x4000 | '1', {VK_SHIFT, VK_CONTROL, '1'}, {VK_CONTROL, '1'}},
        {"Alt+F5", 0x8000 | VK_F5, {VK_MENU, VK_F5}, {VK_MENU, VK_F6}},
        {"plain K", 'K', {'K'}, {VK_CONTROL, 'K'}},
    };
    for (const Combination &c : combinations) {
        SCOPED_TRACE(c.name);
        hotKey.setCode(c.code);
        hotKey.activate();
        // Without the registration the zero counts below would pass for the wrong reason.
        ASSERT_TRUE(hotKey.granted());
        EXPECT_EQ(pressesAfter(c.fires), 1);
        EXPECT_EQ(pressesAfter(c.doesNotFire), 0);
        hotKey.deactivate();
        // The same keys that fired a moment ago must now do nothing, which shows that deactivation
        // gave the combination back.
        EXPECT_EQ(pressesAfter(c.fires), 0);
    }
}

TEST_F(HotKeyTest, APressReachesUsWhicheverProgramIsInFront)
{
    // No code is set here or in the next two tests before activation: a new HotKey already stands
    // for Ctrl+Alt+O.
    hotKey.activate();
    ASSERT_TRUE(hotKey.granted());
    ChildProcess front(besideTest(L"edit_target.exe"), {L"single", L"Faktura", L"0", L"0"});
    const std::string ready = front.readLine(10s).value_or("");
    ASSERT_TRUE(ready.starts_with("ready ")) << ready;
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(GetForegroundWindow()), std::stoull(ready.substr(6)));
    EXPECT_EQ(pressesAfter({VK_CONTROL, VK_MENU, 'O'}), 1);
}

TEST_F(HotKeyTest, ACombinationAnotherProgramHoldsIsRefusedSilentlyAndTakenOnceFree)
{
    {
        ChildProcess other(besideTest(L"hotkey_holder.exe"), {std::to_wstring(kCtrlAltO)});
        // Waiting for this line settles the order: the other program holds the combination before
        // we ask for it.
        ASSERT_EQ(other.readLine(10s), "granted");
        hotKey.activate();
        // active() tells that the hot key was switched on, granted() whether the system gave us
        // the combination. A refusal leaves the first true.
        EXPECT_TRUE(hotKey.active());
        EXPECT_FALSE(hotKey.granted());
        EXPECT_EQ(pressesAfter({VK_CONTROL, VK_MENU, 'O'}), 0);
        EXPECT_EQ(other.readLine(2s), "pressed");   // the press was the other program's
        hotKey.deactivate();
    }
    // Asked anew at the next activation.
    hotKey.activate();
    EXPECT_TRUE(hotKey.granted());
    EXPECT_EQ(pressesAfter({VK_CONTROL, VK_MENU, 'O'}), 1);
}

TEST_F(HotKeyTest, ReleasedAndChangedCombinationsAreFreeForOthers)
{
    hotKey.activate();
    ASSERT_TRUE(hotKey.granted());
    {
        // The helper serves as the probe: its answer shows whether the system still counts the
        // combination as taken.
        ChildProcess other(besideTest(L"hotkey_holder.exe"), {std::to_wstring(kCtrlAltO)});
        EXPECT_EQ(other.readLine(10s), "refused");
    }
    // There is no second activate(): changing the code of an active hot key must register the new
    // combination at once.
    hotKey.setCode(0x4000 | 'K');   // active: the old combination is given up
    EXPECT_TRUE(hotKey.granted());
    {
        ChildProcess other(besideTest(L"hotkey_holder.exe"), {std::to_wstring(kCtrlAltO)});
        EXPECT_EQ(other.readLine(10s), "granted");
    }
    hotKey.deactivate();
    ChildProcess other(besideTest(L"hotkey_holder.exe"), {std::to_wstring(0x4000 | 'K')});
    EXPECT_EQ(other.readLine(10s), "granted");
}

TEST_F(HotKeyTest, CodesThatNameNoKeyAreNotGranted)
{
    // Bits 0 to 12 are the key: no key at all, and a virtual-key code beyond 255.
    for (std::uint16_t code : {std::uint16_t(0x4000 | 0x8000), std::uint16_t(0x4000 | 0x1000 | 'O')}) {
        SCOPED_TRACE(code);
        hotKey.setCode(code);
        hotKey.activate();
        EXPECT_FALSE(hotKey.granted());
        hotKey.deactivate();
    }
}

}   // namespace
