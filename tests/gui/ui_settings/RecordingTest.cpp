// Activation-mode choices, capture mode and the recording of a custom hot key.
#include "FindChild.h"
#include "DialogHarness.h"
#include "Process.h"

#include "ui/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

namespace {

constexpr std::uint16_t kCtrlAltO = 49231;

bool type(const char *keys)
{
    return runProgram("xdotool", {"key", "--delay", "20", keys}).exitCode == 0;
}

void expectCaptureMode(SettingsDialog &form, bool on)
{
    EXPECT_EQ(form.isRecordingKeys(), on);
    EXPECT_EQ(child<QLabel>(&form, "Label1")->isVisible(), on);
}

}   // namespace

using Recording = DialogTest;

TEST_F(Recording, ModeChoicesSetTheHotKeyOnlyWhenTheSelectionChanges)
{
    struct Step {
        int choose;
        std::vector<std::uint16_t> hotKeysAfter;
        bool capture;
        const char *caption;
    };
    whileOpen([this] {
        // Leave a recorded combination in the caption first, so that the reset shows.
        child<RadioGroup>(form, "RadioGroup3")->setItemText(2, "vlastní (Ctrl+Alt+K)");
        const std::vector<Step> steps{
            {2, {}, true, "vlastní (Ctrl+Alt+K)"},   // custom: capture, code kept
            {2, {}, true, "vlastní (Ctrl+Alt+K)"},   // the same choice again: nothing
            {0, {kCtrlAltO}, false, "vlastní"},   // Ctrl+Alt+O
            {0, {kCtrlAltO}, false, "vlastní"},   // again: nothing
            {2, {kCtrlAltO}, true, "vlastní"},   // custom again
            {1, {kCtrlAltO, kCtrlAltO}, false, "vlastní"},   // clipboard resets the code too
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            chooseMode(steps[i].choose);
            EXPECT_EQ(child<RadioGroup>(form, "RadioGroup3")->itemIndex(), steps[i].choose);
            EXPECT_EQ(hotKeys, steps[i].hotKeysAfter);
            expectCaptureMode(*form, steps[i].capture);
            EXPECT_EQ(customCaption(), steps[i].caption);
        }
    });
}

TEST_F(Recording, StoredCustomModeOpensInCaptureModeAndRecordsTheFirstPrintableKey)
{
    writeIni("[TForm4]\nRadioGroup3_ItemIndex=2\n");
    whileOpen([this] {
        expectCaptureMode(*form, true);
        EXPECT_TRUE(hotKeys.empty());
        ASSERT_EQ(focused(), child<QCheckBox>(form, "CheckBox1"));

        // Modifiers alone are passed over.
        ASSERT_TRUE(type("shift"));
        settle(200);
        expectCaptureMode(*form, true);
        EXPECT_TRUE(hotKeys.empty());

        // The space bar ticks the box and is recorded: the press is seen first, not taken away.
        ASSERT_TRUE(type("space"));
        ASSERT_TRUE(waitFor([this] { return !hotKeys.empty(); }, 5000)) << "no key arrived";
        EXPECT_TRUE(waitFor([this] { return child<QCheckBox>(form, "CheckBox1")->isChecked(); }, 2000));
        EXPECT_EQ(customCaption(), "vlastní ( )");
        EXPECT_EQ(hotKeys, std::vector<std::uint16_t>{0});
        expectCaptureMode(*form, false);

        // Capture mode is over: further keys change nothing.
        ASSERT_TRUE(type("ctrl+alt+k"));
        settle(200);
        EXPECT_EQ(hotKeys.size(), 1u);
    });
    EXPECT_EQ(iniValue("TForm4", "RadioGroup3_ItemIndex"), "2");
    EXPECT_EQ(iniValue("TForm4.RadioGroup3_Items", "Item2"), "vlastní ( )");
}

TEST_F(Recording, CustomModeClosedWithoutAKeyKeepsTheCodeAndReopensInCaptureMode)
{
    whileOpen([this] { chooseMode(2); });
    EXPECT_TRUE(hotKeys.empty());
    EXPECT_TRUE(form->isRecordingKeys());
    EXPECT_EQ(iniValue("TForm4", "RadioGroup3_ItemIndex"), "2");

    whileOpen([this] {
        expectCaptureMode(*form, true);
        ASSERT_TRUE(type("k"));
        ASSERT_TRUE(waitFor([this] { return !hotKeys.empty(); }, 5000)) << "no key arrived";
        EXPECT_EQ(customCaption(), "vlastní (K)");
    });
    EXPECT_EQ(hotKeys, std::vector<std::uint16_t>{75});
    EXPECT_EQ(iniValue("TForm4.RadioGroup3_Items", "Item2"), "vlastní (K)");
}

// Real key events from the X server, as a user types them on the session's US keyboard.
TEST_F(Recording, KeyPressesInCaptureMode)
{
    struct Case {
        const char *keys;   // xdotool key names
        const char *caption;   // nullptr: passed over, capture mode stays
        std::uint16_t code;
    };
    const std::vector<Case> cases{
        {"ctrl+alt+k", "vlastní (Ctrl+Alt+K)", 49227},
        {"shift+ctrl+alt+z", "vlastní (Shift+Ctrl+Alt+Z)", 57434},
        {"shift+ctrl+1", "vlastní (Shift+Ctrl+1)", 24625},
        {"ctrl+alt+o", "vlastní (Ctrl+Alt+O)", kCtrlAltO},
        {"space", "vlastní ( )", 0},
        // F1's code is 'p', which names P.
        {"F1", "vlastní (p)", 80},
        // Keypad 1 with Num Lock off is End (code 35, '#', which names no key).
        {"KP_End", "vlastní (#)", 0},
        {"Control_L", nullptr, 0},
        {"Alt_L", nullptr, 0},
        {"BackSpace", nullptr, 0},
        {"ctrl+F20", nullptr, 0},
        {"ctrl+alt+semicolon", nullptr, 0},
    };
    whileOpen([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.keys);
            // Into capture mode afresh through another mode, as a user would.
            chooseMode(0);
            chooseMode(2);
            hotKeys.clear();
            child<QCheckBox>(form, "CheckBox1")->setFocus();
            ASSERT_TRUE(form->isActiveWindow());
            ASSERT_TRUE(type(c.keys));
            if (!c.caption) {
                settle(200);
                EXPECT_EQ(customCaption(), "vlastní");
                EXPECT_TRUE(hotKeys.empty());
                expectCaptureMode(*form, true);
                // Still waiting: the next combination is the one taken.
                ASSERT_TRUE(type("ctrl+alt+k"));
            }
            ASSERT_TRUE(waitFor([this] { return !hotKeys.empty(); }, 5000)) << "no key arrived";
            EXPECT_EQ(customCaption().toStdString(), c.caption ? c.caption : "vlastní (Ctrl+Alt+K)");
            EXPECT_EQ(hotKeys, std::vector<std::uint16_t>{c.caption ? c.code : std::uint16_t(49227)});
            expectCaptureMode(*form, false);
        }
    });
}
