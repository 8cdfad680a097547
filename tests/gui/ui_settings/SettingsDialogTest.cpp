// The settings dialog's storage, its ways of closing, the company-number field and its layout.
#include "FindChild.h"
#include "DialogHarness.h"
#include "Process.h"

#include "ui/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

// Checks the settings dialog against its ini file: what a closing writes, what an opening
// restores, and how the form looks before it is opened. whileOpen runs a body with the dialog
// open; the same form lives on between such calls, so a test can look at its controls afterwards
// or open it again. The file is the one iniPath names, while hotKeys and errors collect what the
// dialog reports. Two helpers turn widgets into comparable values, one giving a control's caption,
// the other mapping a focused radio button to its group.
QString text(QWidget *w)
{
    // Covers check boxes and push buttons alike, both being QAbstractButton.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    // Title and items in one string, so a single comparison covers caption, item texts and item
    // order, as in "title|first|second".
    if (auto *g = qobject_cast<RadioGroup *>(w))
        return g->title() + QLatin1Char('|') + g->items().join(QLatin1Char('|'));
    // A line edit ends up here; the null string compares equal to the "" its table row holds.
    return {};
}

// The control a focused widget belongs to: a radio button stands for its group.
QWidget *owner(QWidget *w)
{
    // The null test comes first because focus may be nowhere. Only a direct child of a group is
    // replaced; the group itself, or a check box on the form, comes back unchanged.
    if (w && qobject_cast<RadioGroup *>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

}   // namespace

using SettingsDialogTest = DialogTest;

TEST_F(SettingsDialogTest, FirstClosingWritesEveryKeyWithTheBuiltInValues)
{
    // With a file already there, the values below could be stored ones and not the built-in ones.
    ASSERT_FALSE(QFile::exists(iniPath));
    // The empty body changes no control, so opening and closing alone must create the file.
    whileOpen([] {});

    const auto file = ini();
    const IniSection expected{
        {"FormVersion", "0"},           {"CheckBox1_Checked", "False"}, {"CheckBox2_Checked", "True"},
        {"CheckBox3_Checked", "False"}, {"RadioGroup1_ItemIndex", "1"}, {"RadioGroup2_ItemIndex", "1"},
        {"RadioGroup3_ItemIndex", "1"}, {"CheckBox4_Checked", "False"}, {"Edit1_Text", ""},
        {"CheckBox5_Checked", "False"},
    };
    // Asserted before at(), which would throw on an absent section instead of failing with a
    // readable message.
    ASSERT_EQ(file.count("TForm4"), 1u);
    EXPECT_EQ(file.at("TForm4"), expected);
    const IniSection captions{
        {"Count", "3"}, {"Item0", "CTRL+ALT+O"}, {"Item1", "CTRL+C (schránka)"}, {"Item2", "vlastní"}};
    ASSERT_EQ(file.count("TForm4.RadioGroup3_Items"), 1u);
    EXPECT_EQ(file.at("TForm4.RadioGroup3_Items"), captions);
    // Just these two sections: the captions of the other two groups are not stored.
    EXPECT_EQ(file.size(), 2u);
    // The stored mode equals the built-in one: no mode choice ran.
    EXPECT_TRUE(hotKeys.empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SettingsDialogTest, RestoresTheStoredValuesBeforeShowing)
{
    // Several values differ from the built-in state so that restoring shows: CheckBox2 starts
    // checked and is stored FALSE, RadioGroup1 starts at 1 and is stored 0. The spellings also
    // vary in case and surrounding blanks.
    writeIni("[TForm4]\n"
             "FormVersion=0\n"
             "CheckBox1_Checked=true\n"
             "CheckBox2_Checked=FALSE\n"
             "CheckBox3_Checked=  TrUe  \n"
             "CheckBox4_Checked=yes\n"
             "CheckBox5_Checked=True\n"
             "RadioGroup1_ItemIndex=0\n"
             "RadioGroup2_ItemIndex=abc\n"
             "RadioGroup3_ItemIndex=0\n"
             "Edit1_Text=12345678\n"
             "[TForm4.RadioGroup3_Items]\n"
             "Count=3\n"
             "Item0=CTRL+ALT+O\n"
             "Item1=CTRL+C (schránka)\n"
             "Item2=vlastní (Ctrl+Alt+K)\n");

    whileOpen([this] {
        EXPECT_TRUE(child<QCheckBox>(form, "CheckBox1")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox2")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(form, "CheckBox3")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox4")->isChecked())
            << "a text other than True/False leaves the box";
        EXPECT_TRUE(child<QCheckBox>(form, "CheckBox5")->isChecked());
        EXPECT_EQ(child<RadioGroup>(form, "RadioGroup1")->itemIndex(), 0);
        // yearFormat() follows the index of RadioGroup1: 0 here, 1 in the built-in state.
        EXPECT_EQ(form->yearFormat(), 0);
        // The built-in index is 1, so 0 shows that the text was read as a number and not skipped.
        EXPECT_EQ(child<RadioGroup>(form, "RadioGroup2")->itemIndex(), 0) << "no integer reads as 0";
        EXPECT_EQ(child<RadioGroup>(form, "RadioGroup3")->itemIndex(), 0);
        EXPECT_EQ(child<QLineEdit>(form, "Edit1")->text(), "12345678");
        EXPECT_FALSE(child<QLineEdit>(form, "Edit1")->isEnabled()) << "a stored number is not editable";
        // Mode 0 ran its choice (Ctrl+Alt+O, caption reset) before the captions were restored.
        EXPECT_EQ(hotKeys, std::vector<std::uint16_t>{49231});
        // In the other order the caption reset would have left plain "vlastní" here, and the
        // closing would have stored that.
        EXPECT_EQ(customCaption(), "vlastní (Ctrl+Alt+K)");
        EXPECT_FALSE(form->isRecordingKeys());
        EXPECT_FALSE(child<QLabel>(form, "Label1")->isVisible());
    });

    // Values no reader could use are written back in their proper form.
    EXPECT_EQ(iniValue("TForm4", "CheckBox1_Checked"), "True");
    EXPECT_EQ(iniValue("TForm4", "CheckBox3_Checked"), "True");
    EXPECT_EQ(iniValue("TForm4", "RadioGroup2_ItemIndex"), "0");
    EXPECT_EQ(iniValue("TForm4.RadioGroup3_Items", "Item2"), "vlastní (Ctrl+Alt+K)");
}

TEST_F(SettingsDialogTest, EveryWayOfClosingSavesOnceAndAFailedSaveIsReported)
{
    struct Way {
        const char *name;
        std::function<void(SettingsDialog &)> close;
    };
    // Each way must have the dialog closed by the time it returns, because the loop checks its
    // visibility right afterwards.
    const std::vector<Way> ways{
        {"close button",
         [](SettingsDialog &f) {
             QTest::mouseClick(child<QPushButton>(&f, "JvTransparentButton1"), Qt::LeftButton);
         }},
        {"Escape", [](SettingsDialog &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"window manager's close (Alt+F4)",
         [](SettingsDialog &f) {
             // The window manager closes the window it holds active, and may learn of the
             // activation later than the dialog does on a busy machine.
             const auto heldActive = [&f] {
                 // Empty or unreadable output converts to 0, which is no window's id, so a failed
                 // query counts as "not yet" and is asked again.
                 return programOutput("xdotool", {"getactivewindow"}, {.timeoutMs = 30000})
                            .trimmed()
                            .toULongLong() == f.winId();
             };
             // A failing ASSERT leaves only this lambda; the loop's own visibility check then
             // fails too, and the test goes on with the next way.
             ASSERT_TRUE(QTest::qWaitFor(heldActive, 5000))
                 << "the window manager did not activate the dialog";
             // Modifiers still held down are released first, so that the window manager sees
             // Alt+F4 and nothing more.
             ASSERT_EQ(runProgram("xdotool", {"key", "--clearmodifiers", "alt+F4"}).exitCode, 0);
             // The key travels through the X server and the window manager, so the close arrives
             // later; qWaitFor keeps handling events meanwhile.
             EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.isVisible(); }, 5000));
         }},
        {"close()", [](SettingsDialog &f) { f.close(); }},
    };
    const QString writable = iniPath;
    // A missing directory makes the write fail whatever the user's rights, whereas a read-only
    // file would not stop root.
    const QString unwritable = dir.filePath(QStringLiteral("missing/mirvaklon.INI"));

    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // A change made before the closing reaches the file.
        iniPath = writable;
        // Read and not assumed, because the form is shared and each pass flips the box: the first
        // way goes from unchecked to "True", the second from checked to "False".
        const bool before = child<QCheckBox>(form, "CheckBox3")->isChecked();
        whileOpen([&] {
            clickIndicator(child<QCheckBox>(form, "CheckBox3"));
            EXPECT_NE(child<QCheckBox>(form, "CheckBox3")->isChecked(), before);
            way.close(*form);
            EXPECT_FALSE(form->isVisible());
        });
        EXPECT_EQ(iniValue("TForm4", "CheckBox3_Checked"), before ? "False" : "True");
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

        // A refused write is shown once and the dialog closes all the same.
        iniPath = unwritable;
        whileOpen([&] { way.close(*form); });
        // Comparing with a one-element list checks the text and also that it was reported only
        // once.
        EXPECT_EQ(errors, QStringList{"Unable to write to " + unwritable});
        // The next way expects an empty list after its successful save.
        errors.clear();
    }
}

TEST_F(SettingsDialogTest, CompanyNumberIsEditableUntilStoredAndForANewCompany)
{
    // First start: empty, typed, stays editable until the next opening.
    whileOpen([this] {
        EXPECT_TRUE(child<QLineEdit>(form, "Edit1")->isEnabled());
        child<QLineEdit>(form, "Edit1")->setFocus();
        QTest::keyClicks(child<QLineEdit>(form, "Edit1"), "87654321");
    });
    EXPECT_EQ(iniValue("TForm4", "Edit1_Text"), "87654321");
    // Whether the field is editable is settled on opening, not on saving: the number is already
    // stored, yet the field stays enabled until the next opening.
    EXPECT_TRUE(child<QLineEdit>(form, "Edit1")->isEnabled());
    whileOpen([this] { EXPECT_FALSE(child<QLineEdit>(form, "Edit1")->isEnabled()); });

    // A new company: field empty and editable whatever was stored; the other values are restored.
    writeIni("[TForm4]\nCheckBox1_Checked=True\nEdit1_Text=12345678\n");
    // The trailing true asks for the opening for a new company.
    whileOpen(
        [this] {
            // The form still held 87654321 and the file holds 12345678, so an empty field shows
            // that neither was used.
            EXPECT_EQ(child<QLineEdit>(form, "Edit1")->text(), "");
            EXPECT_TRUE(child<QLineEdit>(form, "Edit1")->isEnabled());
            EXPECT_TRUE(child<QCheckBox>(form, "CheckBox1")->isChecked());
            child<QLineEdit>(form, "Edit1")->setFocus();
            QTest::keyClicks(child<QLineEdit>(form, "Edit1"), "  11223344 ");
        },
        true);
    // The typed number also replaces the 12345678 that the opening had passed over.
    EXPECT_EQ(iniValue("TForm4", "Edit1_Text"), "11223344") << "stored without the blanks";

    // A normal opening afterwards restores the field again.
    whileOpen([this] {
        EXPECT_EQ(child<QLineEdit>(form, "Edit1")->text(), "11223344");
        EXPECT_FALSE(child<QLineEdit>(form, "Edit1")->isEnabled());
    });
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SettingsDialogTest, WindowAndControlsAsOnTheForm)
{
    // This test does not open the dialog itself, so it looks at the form as it stands before any
    // whileOpen.
    EXPECT_EQ(form->windowTitle(), "TarVel náhledy - nastavení");
    EXPECT_EQ(form->size(), QSize(215, 467));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "not resizable";
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    // pixelSize() is -1 for a font set in points, so this also checks that the size does not
    // depend on the screen's resolution.
    EXPECT_EQ(form->font().pixelSize(), 11);

    struct Control {
        QWidget *widget;
        QRect place;
        QString text;
    };
    // Rectangles are x, y, width, height. Captions are compared exactly, including the blanks
    // around the group titles and the two before "PDF".
    const std::vector<Control> controls{
        {child<QLabel>(form, "Label2"), {24, 8, 45, 13}, "IČ firmy"},
        {child<QLineEdit>(form, "Edit1"), {104, 8, 81, 19}, ""},
        {child<RadioGroup>(form, "RadioGroup1"),
         {8, 36, 191, 65},
         " Číslování faktur - rok |na dvě místa|na čtyři místa"},
        {child<QCheckBox>(form, "CheckBox1"), {24, 107, 161, 17}, "Sledovat číslo faktury"},
        {child<QCheckBox>(form, "CheckBox2"), {24, 130, 161, 17}, "Sledovat IČ - karta firmy"},
        {child<QCheckBox>(form, "CheckBox3"), {24, 153, 161, 17}, "Sledovat číslo objednávky"},
        {child<QCheckBox>(form, "CheckBox5"), {24, 178, 161, 17}, "Sledovat číslo smlouvy"},
        {child<QCheckBox>(form, "CheckBox4"), {24, 201, 161, 17}, "Zobrazit pole pro vložení"},
        {child<RadioGroup>(form, "RadioGroup2"),
         {8, 224, 191, 65},
         " PDF zobrazit |v nastavené aplikaci pro  PDF|v okně aplikace TarVel náhledy"},
        {child<RadioGroup>(form, "RadioGroup3"),
         {8, 295, 191, 90},
         " Aktivace klávesami |CTRL+ALT+O|CTRL+C (schránka)|vlastní"},
        {child<QLabel>(form, "Label1"), {16, 391, 178, 16}, "Stiskněte kombinaci kláves!"},
        {child<QPushButton>(form, "JvTransparentButton1"), {119, 424, 80, 35}, "zavřít"},
    };
    for (const Control &c : controls) {
        SCOPED_TRACE(c.text.toStdString());
        // geometry() is relative to the parent, so the rectangles mean form coordinates only for
        // direct children.
        EXPECT_EQ(c.widget->parentWidget(), form.get());
        EXPECT_EQ(c.widget->geometry(), c.place);
        EXPECT_EQ(text(c.widget), c.text);
        if (auto *box = qobject_cast<QCheckBox *>(c.widget)) {
            EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft) << "caption left of the box";
        }
        // Every group shows its items inside its frame.
        if (auto *group = qobject_cast<RadioGroup *>(c.widget)) {
            // Both rectangles are in the group's own coordinates, since its buttons are its direct
            // children.
            for (int i = 0; i < group->items().size(); ++i)
                EXPECT_TRUE(group->rect().contains(group->button(i)->geometry())) << i;
        }
    }

    // Built-in state.
    EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(form, "CheckBox2")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "CheckBox3")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "CheckBox4")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "CheckBox5")->isChecked());
    EXPECT_EQ(child<RadioGroup>(form, "RadioGroup1")->itemIndex(), 1);
    EXPECT_EQ(form->yearFormat(), 1);
    EXPECT_EQ(child<RadioGroup>(form, "RadioGroup2")->itemIndex(), 1);
    EXPECT_EQ(child<RadioGroup>(form, "RadioGroup3")->itemIndex(), 1);
    EXPECT_TRUE(child<QLineEdit>(form, "Edit1")->isEnabled());
    EXPECT_FALSE(form->isRecordingKeys());

    // The prompt: hidden, bold, red, larger; the label of the field bold; the button flat.
    EXPECT_TRUE(child<QLabel>(form, "Label1")->isHidden());
    EXPECT_TRUE(child<QLabel>(form, "Label1")->font().bold());
    EXPECT_EQ(child<QLabel>(form, "Label1")->font().pixelSize(), 13);
    EXPECT_EQ(child<QLabel>(form, "Label1")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(child<QLabel>(form, "Label2")->font().bold());
    EXPECT_TRUE(child<QPushButton>(form, "JvTransparentButton1")->isFlat());
    EXPECT_EQ(child<QPushButton>(form, "JvTransparentButton1")->font().pixelSize(), 13);
}

TEST_F(SettingsDialogTest, FocusOrderAndPlaceOnTheScreen)
{
    // The first entry is where focus starts, and its repetition at the end checks that Tab wraps
    // around. Edit1 takes its turn only while enabled, since Tab passes over disabled controls.
    const std::vector<QWidget *> order{child<QCheckBox>(form, "CheckBox1"),
                                       child<RadioGroup>(form, "RadioGroup1"),
                                       child<QCheckBox>(form, "CheckBox2"),
                                       child<QCheckBox>(form, "CheckBox3"),
                                       child<RadioGroup>(form, "RadioGroup2"),
                                       child<RadioGroup>(form, "RadioGroup3"),
                                       child<QPushButton>(form, "JvTransparentButton1"),
                                       child<QCheckBox>(form, "CheckBox4"),
                                       child<QLineEdit>(form, "Edit1"),
                                       child<QCheckBox>(form, "CheckBox5"),
                                       child<QCheckBox>(form, "CheckBox1")};
    whileOpen([&] {
        // For a person to look at.
        QDir(MV_BINARY_DIR).mkpath("screenshots");
        form->grab().save(QStringLiteral(MV_BINARY_DIR "/screenshots/settings-dialog.png"));

        const QRect screen = form->screen()->geometry();
        // The distance is the sum of both offsets, so 10 across and 20 down count as 30. The slack
        // leaves the window manager some freedom in placing the frame.
        const QPoint offset = form->frameGeometry().center() - screen.center();
        EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();

        // Holds the starting control already, hence the loop from 1: eleven entries take ten
        // presses of Tab.
        std::vector<QWidget *> seen{owner(focused())};
        for (size_t i = 1; i < order.size(); ++i) {
            // Focus is looked up anew for each press, because the key has to go to the control
            // that holds it now.
            QTest::keyClick(focused(), Qt::Key_Tab);
            seen.push_back(owner(focused()));
            // A group is entered at its selected item.
            if (auto *group = qobject_cast<RadioGroup *>(seen.back())) {
                // One Tab then leaves the group again, which is why each group appears once in the
                // order.
                EXPECT_EQ(focused(), group->button(group->itemIndex()));
            }
        }
        EXPECT_EQ(seen, order);
    });
}
