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
        QTest::keyPress(focused(), Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyRelease(focused(), Qt::Key_Shift);
        expectCaptureMode(*form, true);

        // The space bar ticks the box and is recorded: the press is seen first, not taken away.
        QTest::keyClick(focused(), Qt::Key_Space);
        EXPECT_TRUE(child<QCheckBox>(form, "CheckBox1")->isChecked());
        EXPECT_EQ(customCaption(), "vlastní ( )");
        EXPECT_EQ(hotKeys, std::vector<std::uint16_t>{0});
        expectCaptureMode(*form, false);

        // Capture mode is over: further keys change nothing.
        QTest::keyClick(focused(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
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
        QTest::keyClick(focused(), Qt::Key_K);
        EXPECT_EQ(customCaption(), "vlastní (K)");
    });
    EXPECT_EQ(hotKeys, std::vector<std::uint16_t>{75});
    EXPECT_EQ(iniValue("TForm4.RadioGroup3_Items", "Item2"), "vlastní (K)");
}

TEST_F(Recording, KeyPressesInCaptureMode)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *caption;   // nullptr: passed over, capture mode stays
        std::uint16_t code;
    };
    const std::vector<Case> cases{
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "vlastní (Ctrl+Alt+K)", 49227},
        {Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, "vlastní (Shift+Ctrl+Alt+Z)",
         57434},
        {Qt::Key_1, Qt::ShiftModifier | Qt::ControlModifier, "vlastní (Shift+Ctrl+1)", 24625},
        {Qt::Key_O, Qt::ControlModifier | Qt::AltModifier, "vlastní (Ctrl+Alt+O)", kCtrlAltO},
        {Qt::Key_Space, Qt::NoModifier, "vlastní ( )", 0},
        {Qt::Key_Control, Qt::ControlModifier, nullptr, 0},
        {Qt::Key_Alt, Qt::AltModifier, nullptr, 0},
        {Qt::Key_Backspace, Qt::NoModifier, nullptr, 0},
        {Qt::Key_F20, Qt::ControlModifier, nullptr, 0},
    };
    whileOpen([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
            // Into capture mode afresh through another mode, as a user would.
            chooseMode(0);
            chooseMode(2);
            hotKeys.clear();
            child<QCheckBox>(form, "CheckBox1")->setFocus();
            QTest::keyClick(focused(), c.key, c.mods);
            if (c.caption) {
                EXPECT_EQ(customCaption(), c.caption);
                EXPECT_EQ(hotKeys, std::vector<std::uint16_t>{c.code});
                expectCaptureMode(*form, false);
            } else {
                EXPECT_EQ(customCaption(), "vlastní");
                EXPECT_TRUE(hotKeys.empty());
                expectCaptureMode(*form, true);
            }
        }
    });
}

// Real key events from the X server, as a user types them.
TEST_F(Recording, RealKeyboardInCaptureMode)
{
    struct Case {
        const char *keys;   // xdotool key names
        const char *caption;
        std::uint16_t code;
    };
    const std::vector<Case> cases{
        {"ctrl+alt+k", "vlastní (Ctrl+Alt+K)", 49227},
        {"shift+ctrl+alt+z", "vlastní (Shift+Ctrl+Alt+Z)", 57434},
        {"space", "vlastní ( )", 0},
    };
    writeIni("[TForm4]\nRadioGroup3_ItemIndex=2\n");
    whileOpen([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.keys);
            if (!form->isRecordingKeys()) {
                chooseMode(0);
                chooseMode(2);
            }
            hotKeys.clear();
            child<QCheckBox>(form, "CheckBox1")->setFocus();
            const bool ticked = child<QCheckBox>(form, "CheckBox1")->isChecked();
            ASSERT_TRUE(form->isActiveWindow());
            ASSERT_EQ(runProgram("xdotool", {"key", "--delay", "20", c.keys}).exitCode, 0);
            EXPECT_TRUE(QTest::qWaitFor([this] { return !hotKeys.empty(); }, 5000)) << "no key arrived";
            EXPECT_EQ(customCaption(), c.caption);
            EXPECT_EQ(hotKeys, std::vector<std::uint16_t>{c.code});
            expectCaptureMode(*form, false);
            // The focused control still gets the press: the space bar ticks the box.
            if (QByteArray(c.keys) == "space") {
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return child<QCheckBox>(form, "CheckBox1")->isChecked() != ticked; }, 2000));
            }
        }
    });
}
