// The hot key with the X11 backend; xdotool presses the keys, a helper process is the other
// X client that may hold a combination first.
#include "Display.h"
#include "PlatformHarness.h"
#include "platform/HotKey.h"
#include "platform/x11/KeyboardMapping.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <gtest/gtest.h>

#include <X11/XKBlib.h>

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

namespace {

constexpr std::uint16_t kCtrlAltO = 49231;
constexpr std::uint16_t kCtrlAltK = 49227;

class X11HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        hotKey = std::make_unique<HotKey>(createHotKeyBackend());
        hotKey->onHotKey = [this] { ++presses; };
    }

    // Presses the keys as the user would and gives the event time to arrive.
    void press(const char *keys)
    {
        ASSERT_EQ(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}), 0);
    }
    bool pressesReach(int n)
    {
        return waitFor([&] { return presses >= n; }, 3000);
    }

    // Another X client holding a combination: "grabbed" or "refused".
    static std::unique_ptr<Companion> holder(const QStringList &arguments)
    {
        return std::make_unique<Companion>(QStringLiteral(MV_PLATFORM_HELPER),
                                           QStringList{QStringLiteral("grab")} + arguments);
    }

    std::unique_ptr<HotKey> hotKey;
    int presses = 0;
};

TEST_F(X11HotKeyTest, EachPressFiresOnceWhileActive)
{
    EXPECT_EQ(hotKey->code(), kCtrlAltO);
    hotKey->activate();
    ASSERT_TRUE(hotKey->granted());

    press("ctrl+alt+o");
    ASSERT_TRUE(pressesReach(1));
    press("ctrl+alt+o");
    ASSERT_TRUE(pressesReach(2));
    press("ctrl+shift+alt+o");   // another combination
    press("alt+o");
    settle(300);
    EXPECT_EQ(presses, 2);

    hotKey->deactivate();
    EXPECT_FALSE(hotKey->granted());
    press("ctrl+alt+o");
    settle(400);
    EXPECT_EQ(presses, 2);
}

TEST_F(X11HotKeyTest, NewCombinationReplacesTheOldOneAtOnce)
{
    hotKey->activate();
    hotKey->setCode(kCtrlAltK);
    ASSERT_TRUE(hotKey->granted());

    press("ctrl+alt+k");
    ASSERT_TRUE(pressesReach(1));
    press("ctrl+alt+o");
    settle(400);
    EXPECT_EQ(presses, 1);
    // and the old one is free for other programs again
    EXPECT_EQ(holder({QStringLiteral("o"), QStringLiteral("0x0c")})->firstLine(), QStringLiteral("grabbed"));
}

// Every key the settings dialog can record reaches its key on the keyboard.
TEST_F(X11HotKeyTest, RecordableKeysAreFound)
{
    const struct {
        std::uint16_t code;
        const char *keys;
    } cases[] = {
        {81, "q"},   // a letter without modifiers
        {24625, "shift+ctrl+1"},   // Shift+Ctrl+1
        {0xE05A, "shift+ctrl+alt+z"},   // Shift+Ctrl+Alt+Z, 57434
        {0xC020, "ctrl+alt+space"},
        {0xC021, "ctrl+alt+Prior"},
        {0xC02E, "ctrl+alt+Delete"},
        {0x6074, "shift+ctrl+F5"},   // (Ctrl+Alt+F1..F12 switch consoles in the server itself)
        {0xC061, "ctrl+alt+KP_End"},   // number pad 1: the key, whatever Num Lock says
        {0x406B, "ctrl+KP_Add"},
        {0xC0BC, "ctrl+alt+comma"},
        {0xC0DB, "ctrl+alt+bracketleft"},
        {0xC0DE, "ctrl+alt+apostrophe"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        presses = 0;
        hotKey->setCode(c.code);
        hotKey->activate();
        EXPECT_TRUE(hotKey->granted());
        press(c.keys);
        EXPECT_TRUE(pressesReach(1));
        hotKey->deactivate();
    }
}

TEST_F(X11HotKeyTest, CodesWithoutAKeyAreRefusedQuietly)
{
    for (std::uint16_t code :
         {std::uint16_t(0), std::uint16_t(0xC000), std::uint16_t(0xC007), std::uint16_t(0xDFFF)}) {
        SCOPED_TRACE(code);
        hotKey->setCode(code);
        ASSERT_NO_THROW(hotKey->activate());
        EXPECT_TRUE(hotKey->active());
        EXPECT_FALSE(hotKey->granted());
        hotKey->deactivate();
    }
}

// A combination another client holds, wholly or only in one lock state, is refused without a
// word, leaves none of our grabs behind and is taken at the next activation once it is free.
TEST_F(X11HotKeyTest, CombinationHeldElsewhereIsRefusedAndTakenLater)
{
    const struct {
        const char *held;
        QStringList arguments;
    } cases[] = {
        {"Ctrl+Alt+O", {QStringLiteral("o"), QStringLiteral("0x0c")}},
        {"Ctrl+Alt+O with Num Lock only",
         {QStringLiteral("o"), QStringLiteral("0x0c"), QStringLiteral("numlock")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        presses = 0;
        auto other = holder(c.arguments);
        ASSERT_EQ(other->firstLine(), QStringLiteral("grabbed"));

        ASSERT_NO_THROW(hotKey->activate());
        EXPECT_TRUE(hotKey->active());
        EXPECT_FALSE(hotKey->granted());
        press("ctrl+alt+o");
        settle(300);
        EXPECT_EQ(presses, 0);

        other->closeInput();
        ASSERT_TRUE(other->finished());
        EXPECT_EQ(holder({QStringLiteral("o"), QStringLiteral("0x0c")})->firstLine(),
                  QStringLiteral("grabbed"))
            << "a refused activation must release the grabs it made";

        hotKey->deactivate();
        hotKey->activate();
        EXPECT_TRUE(hotKey->granted());
        press("ctrl+alt+o");
        EXPECT_TRUE(pressesReach(1));
        hotKey->deactivate();
    }
}

TEST_F(X11HotKeyTest, LockKeysDoNotChangeTheCombination)
{
    OwnConnection own;
    const std::uint16_t numLock = KeyboardMapping(own.get()).modifierMaskOf(XK_Num_Lock);
    ASSERT_NE(numLock, 0) << "the test keyboard has no Num Lock modifier";
    const struct {
        const char *lock;
        std::uint16_t bit;
    } cases[] = {{"Num_Lock", numLock}, {"Caps_Lock", std::uint16_t(XCB_MOD_MASK_LOCK)}};

    hotKey->activate();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lock);
        presses = 0;
        press(c.lock);
        struct Unlock {
            const char *lock;
            ~Unlock() { run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(lock)}); }
        } unlock{c.lock};
        ASSERT_TRUE(waitFor([&] { return (own.modifierState() & c.bit) != 0; }, 2000))
            << "lock did not engage";
        press("ctrl+alt+o");
        EXPECT_TRUE(pressesReach(1));
    }
}

// Counts the raw presses of one key on the root, to tell whether the server repeated it at all.
class RawPresses : public QAbstractNativeEventFilter {
public:
    explicit RawPresses(xcb_keycode_t key) : key_(key)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~RawPresses() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS &&
            reinterpret_cast<const xcb_key_press_event_t *>(event)->detail == key_)
            ++count;
        return false;
    }
    int count = 0;

private:
    xcb_keycode_t key_;
};

// A held key repeats as release and press pairs with one time stamp, or as presses alone for a
// client that asked for detectable auto-repeat; either way the hot key fires once.
TEST_F(X11HotKeyTest, HeldKeyFiresOnce)
{
    for (const bool detectable : {false, true}) {
        SCOPED_TRACE(detectable ? "detectable auto-repeat" : "plain auto-repeat");
        if (detectable) {
            Display *display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
            ASSERT_NE(display, nullptr);
            Bool supported = False;
            ASSERT_TRUE(XkbSetDetectableAutoRepeat(display, True, &supported) && supported);
        }
        presses = 0;
        OwnConnection own;
        hotKey->activate();
        ASSERT_TRUE(hotKey->granted());
        RawPresses raw(
            KeyboardMapping(own.get()).keycodeOf(XK_o));   // installed last, so it sees events first

        ASSERT_EQ(run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("ctrl+alt+o")}),
                  0);
        settle(1500);
        ASSERT_EQ(run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("o+alt+ctrl")}), 0);
        settle(300);
        if (raw.count < 2)
            GTEST_SKIP() << "the server did not repeat the held key";
        EXPECT_EQ(presses, 1) << raw.count << " presses arrived";

        press("ctrl+alt+o");   // and the next press counts again
        EXPECT_TRUE(pressesReach(2));
        hotKey->deactivate();
    }
}

// Keyboard notifications come often (every first synthetic key press, every other keyboard that
// types): those that change nothing must not let go of the combination even for a moment, or a
// press would slip through and another client could take it.
TEST_F(X11HotKeyTest, NotificationsThatChangeNothingKeepTheCombination)
{
    hotKey->activate();
    ASSERT_TRUE(hotKey->granted());
    Companion snatcher(QStringLiteral(MV_PLATFORM_HELPER), {QStringLiteral("snatch"), QStringLiteral("o"),
                                                            QStringLiteral("0x0c"), QStringLiteral("2500")});
    ASSERT_EQ(snatcher.firstLine(), QStringLiteral("ready"));

    // rewrite an unrelated key with what it has: a mapping notification and nothing else
    OwnConnection own;
    xcb_connection_t *c = own.get();
    const xcb_keycode_t key = KeyboardMapping(c).keycodeOf(XK_F12);
    ASSERT_NE(key, 0);
    auto *mapping = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, key, 1), nullptr);
    ASSERT_NE(mapping, nullptr);
    for (int i = 0; i < 30; ++i) {
        xcb_change_keyboard_mapping(c, 1, key, mapping->keysyms_per_keycode,
                                    xcb_get_keyboard_mapping_keysyms(mapping));
        own.sync();
        settle(30);
    }
    std::free(mapping);

    EXPECT_EQ(snatcher.nextLine(5000), QStringLiteral("never"));
    press("ctrl+alt+o");
    EXPECT_TRUE(pressesReach(1));
}

// The combination follows its key when the keyboard mapping moves the letter to another key.
TEST_F(X11HotKeyTest, FollowsTheKeyAcrossAMappingChange)
{
    OwnConnection own;
    xcb_connection_t *c = own.get();
    const xcb_setup_t *setup = xcb_get_setup(c);
    const auto count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto *mapping =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    ASSERT_NE(mapping, nullptr);
    const int per = mapping->keysyms_per_keycode;
    const std::vector<xcb_keysym_t> syms(xcb_get_keyboard_mapping_keysyms(mapping),
                                         xcb_get_keyboard_mapping_keysyms(mapping) +
                                             xcb_get_keyboard_mapping_keysyms_length(mapping));
    std::free(mapping);

    const xcb_keycode_t oldKey = KeyboardMapping(c).keycodeOf(XK_o);
    xcb_keycode_t spare = 0;
    for (int k = count - 1; k >= 0 && spare == 0; --k)
        if (std::all_of(syms.begin() + k * per, syms.begin() + (k + 1) * per,
                        [](xcb_keysym_t s) { return s == 0; }))
            spare = xcb_keycode_t(setup->min_keycode + k);
    ASSERT_NE(oldKey, 0);
    ASSERT_NE(spare, 0) << "no free key to move the letter to";

    auto setKey = [&](xcb_keycode_t key, std::vector<xcb_keysym_t> keysyms) {
        keysyms.resize(per, 0);
        xcb_change_keyboard_mapping(c, 1, key, std::uint8_t(per), keysyms.data());
    };
    auto original = [&](xcb_keycode_t key) {
        const auto from = syms.begin() + (key - setup->min_keycode) * per;
        return std::vector<xcb_keysym_t>(from, from + per);
    };
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        setKey(oldKey, original(oldKey));
        setKey(spare, original(spare));
        own.sync();
        settle(300);
    }};

    hotKey->activate();
    ASSERT_TRUE(hotKey->granted());
    setKey(spare, {XK_o, XK_O});
    setKey(oldKey, {});
    own.sync();
    ASSERT_EQ(KeyboardMapping(c).keycodeOf(XK_o), spare);
    settle(300);

    press("ctrl+alt+o");
    EXPECT_TRUE(pressesReach(1));
}

}   // namespace
