/*
 * Checks how DialogStorage carries a dialog's values into an INI file and back, with plain
 * variables in place of real controls. propsOf binds each stored value of a Form to a StoredProp
 * whose getter and setter hold a reference to that Form, and Dialog ties such a form to a storage
 * over a file in a TestFolder. A test typically puts bytes into the file or lets one Dialog save,
 * then restores and compares the form or the bytes. A save before the first restore writes
 * nothing, and a restore clears the saved mark.
 */
#include "settings/DialogStorage.h"

#include "TestFolder.h"
#include "core/AppError.h"

#include <gtest/gtest.h>

namespace {

// The settings dialog's stored values as plain variables, with the dialog's built-in state.
struct Form {
    // checkBox2 is the one box that starts checked, so both True and False occur in the file of a
    // form nobody touched.
    bool checkBox1 = false, checkBox2 = true, checkBox3 = false, checkBox4 = false, checkBox5 = false;
    int radioGroup1 = 1, radioGroup2 = 1, radioGroup3 = 1;
    QStringList radioGroup3Items{QStringLiteral("CTRL+ALT+O"), QStringLiteral("CTRL+C (schránka)"),
                                 QStringLiteral("vlastní")};
    QString edit1;
    QStringList setterLog;   // keys whose setter ran, in order
};

// Leaves setterLog out on purpose: a form filled through its setters must be able to equal one
// that was filled by plain assignment. A new stored value has to be added here too, or a test
// comparing whole forms will not notice when it is lost.
bool operator==(const Form &a, const Form &b)
{
    return a.checkBox1 == b.checkBox1 && a.checkBox2 == b.checkBox2 && a.checkBox3 == b.checkBox3 &&
           a.checkBox4 == b.checkBox4 && a.checkBox5 == b.checkBox5 && a.radioGroup1 == b.radioGroup1 &&
           a.radioGroup2 == b.radioGroup2 && a.radioGroup3 == b.radioGroup3 &&
           a.radioGroup3Items == b.radioGroup3Items && a.edit1 == b.edit1;
}

// Printed by GoogleTest when a comparison of two forms fails. The values come in the order of
// propsOf, with the captions between brackets and the text between quotes, so that blanks at their
// ends can be seen.
std::ostream &operator<<(std::ostream &os, const Form &f)
{
    return os << f.checkBox1 << f.checkBox2 << f.checkBox3 << " " << f.radioGroup1 << f.radioGroup2
              << f.radioGroup3 << " [" << f.radioGroup3Items.join(QLatin1Char('|')).toStdString() << "] "
              << f.checkBox4 << " '" << f.edit1.toStdString() << "' " << f.checkBox5;
}

// The lambdas keep a reference to the form and a copy of the member pointer, so the form must
// outlive the prop and must not move.
StoredProp boolProp(Form &f, const char *key, bool Form::*field)
{
    const QString k = QString::fromLatin1(key);
    return StoredProp::boolean(
        k, [&f, field] { return f.*field; },
        [&f, field, k](bool v) {
            f.*field = v;
            // The log tells a setter that ran with an equal value from one that did not run at
            // all; the value alone cannot show this.
            f.setterLog << k;
        });
}

// Same binding as boolProp for an int member, with the same demand on the form's lifetime.
StoredProp intProp(Form &f, const char *key, int Form::*field)
{
    const QString k = QString::fromLatin1(key);
    return StoredProp::integer(
        k, [&f, field] { return f.*field; },
        [&f, field, k](int v) {
            f.*field = v;
            f.setterLog << k;
        });
}

// StoredProps of the settings dialog, in their order.
std::vector<StoredProp> propsOf(Form &f)
{
    // The order is part of what is tested, because values are written and restored in it. Some
    // tests also replace accessors by position: 3 is RadioGroup1_ItemIndex, 6 the caption list and
    // 8 Edit1_Text, so an entry put in before these shifts them.
    return {
        boolProp(f, "CheckBox1_Checked", &Form::checkBox1),
        boolProp(f, "CheckBox2_Checked", &Form::checkBox2),
        boolProp(f, "CheckBox3_Checked", &Form::checkBox3),
        intProp(f, "RadioGroup1_ItemIndex", &Form::radioGroup1),
        intProp(f, "RadioGroup2_ItemIndex", &Form::radioGroup2),
        intProp(f, "RadioGroup3_ItemIndex", &Form::radioGroup3),
        StoredProp::list(
            QStringLiteral("RadioGroup3_Items"), [&f] { return f.radioGroup3Items; },
            [&f](const QStringList &v) {
                f.radioGroup3Items = v;
                f.setterLog << QStringLiteral("RadioGroup3_Items");
            }),
        boolProp(f, "CheckBox4_Checked", &Form::checkBox4),
        StoredProp::text(
            QStringLiteral("Edit1_Text"), [&f] { return f.edit1; },
            [&f](const QString &v) {
                f.edit1 = v;
                f.setterLog << QStringLiteral("Edit1_Text");
            }),
        boolProp(f, "CheckBox5_Checked", &Form::checkBox5),
    };
}

// Spelled out by hand instead of being taken from propsOf, so that a change of order there fails a
// test until it is repeated here.
const QStringList kOrder{QStringLiteral("CheckBox1_Checked"),
                         QStringLiteral("CheckBox2_Checked"),
                         QStringLiteral("CheckBox3_Checked"),
                         QStringLiteral("RadioGroup1_ItemIndex"),
                         QStringLiteral("RadioGroup2_ItemIndex"),
                         QStringLiteral("RadioGroup3_ItemIndex"),
                         QStringLiteral("RadioGroup3_Items"),
                         QStringLiteral("CheckBox4_Checked"),
                         QStringLiteral("Edit1_Text"),
                         QStringLiteral("CheckBox5_Checked")};

// A form that differs from the built-in state in every value.
Form changedForm()
{
    Form f;
    // With each value unlike its default, a value that is not restored shows up in the comparison.
    // The radio groups go from 1, 1, 1 to 0, 0, 2 for the same reason.
    f.checkBox1 = f.checkBox3 = f.checkBox4 = f.checkBox5 = true;
    f.checkBox2 = false;
    f.radioGroup1 = 0;
    f.radioGroup2 = 0;
    f.radioGroup3 = 2;
    f.radioGroup3Items = QStringList{QStringLiteral("CTRL+ALT+O"), QStringLiteral("CTRL+C (schránka)"),
                                     QStringLiteral("vlastní (Ctrl+Alt+K)")};
    f.edit1 = QStringLiteral("12345678");
    return f;
}

// form must stay declared before storage: members are initialized in the order of declaration, and
// propsOf(form) takes references to it. For the same reason a Dialog should not be copied, as the
// copy's storage would still read and set the form of the first one.
struct Dialog {
    explicit Dialog(const TestFolder &dir) :
        storage([path = dir.path()] { return path; }, QStringLiteral("TForm4"), propsOf(form))
    {}
    Form form;
    DialogStorage storage;
};

// The exact bytes of a save with nothing changed. FormVersion comes first, and an empty text still
// gets its line. The caption list has no line in the main section; it goes into a subsection of
// its own as Count and Item0 to Item2, with the accented letters in UTF-8.
const QByteArray kBuiltInFile = "[TForm4]\n"
                                "FormVersion=0\n"
                                "CheckBox1_Checked=False\n"
                                "CheckBox2_Checked=True\n"
                                "CheckBox3_Checked=False\n"
                                "RadioGroup1_ItemIndex=1\n"
                                "RadioGroup2_ItemIndex=1\n"
                                "RadioGroup3_ItemIndex=1\n"
                                "CheckBox4_Checked=False\n"
                                "Edit1_Text=\n"
                                "CheckBox5_Checked=False\n"
                                "[TForm4.RadioGroup3_Items]\n"
                                "Count=3\n"
                                "Item0=CTRL+ALT+O\n"
                                "Item1=CTRL+C (schr\xC3\xA1nka)\n"
                                "Item2=vlastn\xC3\xAD\n";

}   // namespace

// Compares the whole file, so order, spelling of True and False, line ends and the place of the
// subsection are all pinned down at once.
TEST(DialogStorage, FirstClosingWritesEveryValueInOrder)
{
    TestFolder dir;
    Dialog d(dir);
    // Needed even though there is no file yet: without an opening the save below would write
    // nothing.
    d.storage.restore();
    EXPECT_EQ(d.form, Form()) << "a missing file leaves the built-in values";
    d.storage.save();
    EXPECT_EQ(dir.bytes(), kBuiltInFile);
}

TEST(DialogStorage, ValuesComeBackAtTheNextOpening)
{
    TestFolder dir;
    Dialog closing(dir);
    closing.storage.restore();
    closing.form = changedForm();
    // The padding must be gone after the round trip, as changedForm() holds the bare 12345678 that
    // the restored form is compared with.
    closing.form.edit1 = QStringLiteral("  12345678 \t");
    closing.storage.save();

    // A second Dialog starts from the built-in state with an empty log, so what it shows after the
    // restore came from the file.
    Dialog opening(dir);
    opening.storage.restore();
    EXPECT_EQ(opening.form, changedForm());
    EXPECT_EQ(opening.form.setterLog, kOrder) << "every entry restored, in the order of StoredProps";
}

TEST(DialogStorage, MissingKeysLeaveTheControlsAlone)
{
    TestFolder dir;
    // The captions have an Item0 but no Count, which counts as missing, so Item0=x must not reach
    // the control.
    dir.put("[TForm4]\nFormVersion=0\nCheckBox3_Checked=False\n[TForm4.RadioGroup3_Items]\nItem0=x\n");
    Dialog d(dir);
    // Starting from the changed values shows that a missing key leaves the control as it is; a
    // reset to the built-in state would fail here.
    d.form = changedForm();
    d.storage.restore();
    Form expected = changedForm();
    expected.checkBox3 = false;
    EXPECT_EQ(d.form, expected);
}

namespace {

// One text followed through a save and a restore. The file keeps a form that can differ from both
// the typed and the reopened text.
struct QuotingCase {
    const char *typed;   // the control's text at the closing
    const char *stored;   // the line written for it
    const char *opened;   // the control's text after the next opening
};

std::ostream &operator<<(std::ostream &os, const QuotingCase &c)
{
    return os << c.typed;
}

class DialogTexts : public testing::TestWithParam<QuotingCase> {};

}   // namespace

// Sends the same text through an edit field and through the third caption, since single texts and
// list items must follow the same rules.
TEST_P(DialogTexts, AreTrimmedQuotedAndReadBack)
{
    const QuotingCase &c = GetParam();
    const QString typed = QString::fromUtf8(c.typed);
    TestFolder dir;
    Dialog closing(dir);
    closing.storage.restore();
    closing.form.edit1 = typed;
    closing.form.radioGroup3Items[2] = typed;
    closing.storage.save();

    const QByteArray file = dir.bytes();
    // The line feeds on both sides make this match a whole line, so extra quotes or blanks around
    // the value are found.
    EXPECT_TRUE(file.contains(QByteArray("\nEdit1_Text=") + c.stored + "\n")) << file.toStdString();
    EXPECT_TRUE(file.contains(QByteArray("\nItem2=") + c.stored + "\n")) << file.toStdString();

    Dialog opening(dir);
    // A value other than the expected one, so that the case with the empty text proves that an
    // empty entry is really set and does not count as missing.
    opening.form.edit1 = QStringLiteral("previous");
    opening.storage.restore();
    EXPECT_EQ(opening.form.edit1, QString::fromUtf8(c.opened));
    // value(2) gives an empty string when the list is too short, so a lost caption fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(opening.form.radioGroup3Items.value(2), QString::fromUtf8(c.opened));
}

// Saving first trims blanks and control characters from both ends. If the rest begins and ends
// with the same quote character, it then gets a pair of double quotes around it, because reading
// takes one pair off: 'abc' is stored as "'abc'" and comes back as 'abc'. A lone quote counts as
// such a text and is stored as three double quotes when it is a double one. Mixed quotes as in
// "abc' are no pair, so they are stored unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogTexts,
    testing::Values(
        QuotingCase{"12345678", "12345678", "12345678"}, QuotingCase{"  12345678\t ", "12345678", "12345678"},
        QuotingCase{"\x01\x1F x y \x7F", "x y \x7F", "x y \x7F"},   // DEL is no control character here
        QuotingCase{"\"abc\"", "\"\"abc\"\"", "\"abc\""}, QuotingCase{" \"abc\" ", "\"\"abc\"\"", "\"abc\""},
        QuotingCase{"'abc'", "\"'abc'\"", "'abc'"}, QuotingCase{"\"\"", "\"\"\"\"", "\"\""},
        QuotingCase{"\"", "\"\"\"", "\""}, QuotingCase{"'", "\"'\"", "'"},
        QuotingCase{"\"abc'", "\"abc'", "\"abc'"}, QuotingCase{"a\"b\"", "a\"b\"", "a\"b\""},
        QuotingCase{"\" x \"", "\"\" x \"\"", "\" x \""},
        QuotingCase{"vlastní (Ctrl+Alt+K)", "vlastn\xC3\xAD (Ctrl+Alt+K)", "vlastní (Ctrl+Alt+K)"},
        QuotingCase{"", "", ""}));

namespace {

// before is chosen so that a value set from the file can be told from one left alone, where the
// two would differ.
struct RestoreCase {
    const char *key;
    const char *stored;
    int before;   // the control's value before the opening (0/1 for a check box)
    int expected;   // after it
};

std::ostream &operator<<(std::ostream &os, const RestoreCase &c)
{
    return os << c.key << "=" << c.stored;
}

class DialogRestore : public testing::TestWithParam<RestoreCase> {};

}   // namespace

TEST_P(DialogRestore, ReadsBooleansAndIntegersByTheirRules)
{
    const RestoreCase &c = GetParam();
    TestFolder dir;
    dir.put(QByteArray("[TForm4]\n") + c.key + "=" + c.stored + "\n");
    Dialog d(dir);
    // The key's prefix decides which field is prepared and checked. The table may therefore use
    // just CheckBox1_Checked and RadioGroup2_ItemIndex; another key would need a branch of its
    // own.
    const bool isBool = QByteArray(c.key).startsWith("CheckBox");
    if (isBool)
        d.form.checkBox1 = c.before;
    else
        d.form.radioGroup2 = c.before;
    d.storage.restore();
    EXPECT_EQ(isBool ? int(d.form.checkBox1) : d.form.radioGroup2, c.expected);
}

// Both kinds are trimmed and unquoted first. A check box takes True or False in any case and
// ignores other text: "yes" leaves a checked box checked and "Truee" leaves an unchecked one
// unchecked. A radio index has no such fallback: text that is no number, an empty value and
// 99999999999, which does not fit an int, all give 0 even though the control held 1. Hexadecimal
// is read, so 0x2 gives 2, and -1 passes through.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogRestore,
    testing::Values(
        RestoreCase{"CheckBox1_Checked", "True", 0, 1}, RestoreCase{"CheckBox1_Checked", "true", 0, 1},
        RestoreCase{"CheckBox1_Checked", " TRUE\x01", 0, 1}, RestoreCase{"CheckBox1_Checked", "'True'", 0, 1},
        RestoreCase{"CheckBox1_Checked", "fAlSe", 1, 0}, RestoreCase{"CheckBox1_Checked", "yes", 1, 1},
        RestoreCase{"CheckBox1_Checked", "1", 0, 0}, RestoreCase{"CheckBox1_Checked", "", 1, 1},
        RestoreCase{"CheckBox1_Checked", "Truee", 0, 0}, RestoreCase{"RadioGroup2_ItemIndex", "0", 1, 0},
        RestoreCase{"RadioGroup2_ItemIndex", "2", 1, 2}, RestoreCase{"RadioGroup2_ItemIndex", "0x2", 1, 2},
        RestoreCase{"RadioGroup2_ItemIndex", "-1", 1, -1}, RestoreCase{"RadioGroup2_ItemIndex", "abc", 1, 0},
        RestoreCase{"RadioGroup2_ItemIndex", "", 1, 0},
        RestoreCase{"RadioGroup2_ItemIndex", "99999999999", 1, 0},
        RestoreCase{"RadioGroup2_ItemIndex", "\t1\x02", 0, 1}));

TEST(DialogStorage, FormVersionBelowZeroRestoresNothingButTheNextClosingSavesAll)
{
    // A version blocks the restore when it is negative. 0xFFFFFFFF belongs to these, as its 32
    // bits are those of -1, while a missing key, a higher version and text that is no number let
    // the values in.
    const struct {
        const char *version;   // nullptr: no such key
        bool restores;
    } cases[] = {{nullptr, true},     {"0", true},   {"7", true},
                 {"no number", true}, {"-1", false}, {"0xFFFFFFFF", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version ? c.version : "(missing)");
        TestFolder dir;
        QByteArray file = "[TForm4]\n";
        if (c.version)
            file += QByteArray("FormVersion=") + c.version + "\n";
        file += "CheckBox1_Checked=True\nEdit1_Text=87654321\n";
        dir.put(file);

        Dialog d(dir);
        d.storage.restore();
        EXPECT_EQ(d.form.checkBox1, c.restores);
        EXPECT_EQ(d.form.edit1, c.restores ? QStringLiteral("87654321") : QString());
        // The mark is set even when the version kept the values out. The save below depends on it.
        EXPECT_TRUE(d.storage.restored());
        d.storage.save();
        const QByteArray after = dir.bytes();
        // An existing FormVersion line is replaced where it stands, so it stays first. A missing
        // one is added behind the keys already there, which leaves CheckBox1_Checked at the top.
        EXPECT_TRUE(
            after.startsWith(c.version ? "[TForm4]\nFormVersion=0\n" : "[TForm4]\nCheckBox1_Checked="))
            << after.toStdString();
        // After a refused restore the form still has its empty text, and saving puts that over the
        // 87654321 in the file.
        EXPECT_TRUE(after.contains(c.restores ? "Edit1_Text=87654321\n" : "Edit1_Text=\n"));
    }
}

TEST(DialogStorage, CaptionsRestoreOnlyFromAUsableCount)
{
    const QStringList builtIn = Form().radioGroup3Items;
    // Count decides how much is read. Count=2 takes Item0 and Item1 and ignores Item2, while an
    // item missing below the count becomes an empty caption, as Item1 does under Count=3. Key
    // names match in any case and the count may be hexadecimal, so "count= 0x2 " means two items.
    const struct {
        const char *subsection;
        QStringList expected;
    } cases[] = {
        {"", builtIn},
        {"Item0=a\n", builtIn},
        {"Count=0\nItem0=a\n", builtIn},
        {"Count=-1\nItem0=a\n", builtIn},
        {"Count=two\nItem0=a\n", builtIn},
        {"Count=100000\nItem0=a\n", builtIn},   // damage, not a radio group
        {"Count=2\nItem0=a\nItem1=b\nItem2=c\n", {QStringLiteral("a"), QStringLiteral("b")}},
        // Items are trimmed like every text the storage reads.
        {"Count=3\nItem0=a\nItem2=\" c \x01\"\n", {QStringLiteral("a"), QString(), QStringLiteral("c")}},
        {"count= 0x2 \nITEM1='x'\n", {QString(), QStringLiteral("x")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subsection);
        TestFolder dir;
        dir.put(QByteArray("[TForm4]\nFormVersion=0\n[TForm4.RadioGroup3_Items]\n") + c.subsection);
        Dialog d(dir);
        d.storage.restore();
        EXPECT_EQ(d.form.radioGroup3Items, c.expected);
        // With an unusable count the setter must not run at all; handing the old captions back to
        // the control would pass the comparison above but fail here.
        EXPECT_EQ(d.form.setterLog.contains(QStringLiteral("RadioGroup3_Items")), c.expected != builtIn);
    }
}

TEST(DialogStorage, SavingCaptionsReplacesTheWholeSubsection)
{
    TestFolder dir;
    // Extra is a name that writing Count and items would never replace, so it disappears only if
    // the subsection is erased as a whole. The section [http] behind it must survive that.
    dir.put("[TForm4.RadioGroup3_Items]\nCount=5\nItem0=a\nItem3=stale\nItem4=stale\nExtra=stale\n[http]"
            "\nSkripty=x\n");
    Dialog d(dir);
    d.storage.restore();
    d.form.radioGroup3Items = QStringList{QStringLiteral("one"), QStringLiteral("two")};
    d.storage.save();
    QByteArray file = dir.bytes();
    EXPECT_FALSE(file.contains("stale")) << file.toStdString();
    EXPECT_TRUE(file.contains("[http]\nSkripty=x\n"));
    EXPECT_TRUE(file.contains("[TForm4.RadioGroup3_Items]\nCount=2\nItem0=one\nItem1=two\n"))
        << file.toStdString();

    // No captions: the subsection goes and nothing is written for the list in the section.
    d.storage.restore();
    // An empty list has no stored form. It must not leave the two captions of the save before in
    // the file.
    d.form.radioGroup3Items.clear();
    d.storage.save();
    file = dir.bytes();
    // Searching for the bare name covers the subsection's header as well as a key in the main
    // section. RadioGroup3_ItemIndex does not match it, because the search minds case.
    EXPECT_FALSE(file.contains("RadioGroup3_Items")) << file.toStdString();
}

TEST(DialogStorage, OpeningForANewCompanyNumberSkipsTheField)
{
    TestFolder dir;
    dir.put("[TForm4]\nEdit1_Text=12345678\nCheckBox1_Checked=True\n");
    Dialog d(dir);
    // The skipped name is given in lower case although the prop is called Edit1_Text, so names are
    // compared regardless of case here too.
    d.storage.restore({QStringLiteral("edit1_text")});
    EXPECT_EQ(d.form.edit1, QString());
    EXPECT_TRUE(d.form.checkBox1);
    // The empty field alone would not show whether the setter was called with an empty text.
    EXPECT_FALSE(d.form.setterLog.contains(QStringLiteral("Edit1_Text")));
}

TEST(DialogStorage, AnEntryThatFailsToRestoreDoesNotStopTheOthers)
{
    TestFolder dir;
    dir.put("[TForm4]\nRadioGroup1_ItemIndex=0\nCheckBox5_Checked=True\n");
    // Declared before the storage that receives the props, since their lambdas refer to this form.
    Form form;
    std::vector<StoredProp> props = propsOf(form);
    // The accessor itself takes text even for an integer prop. The file holds a value for this
    // entry, so the restore does reach the throwing setter.
    props[3].set = [](const QString &) { throw AppError(QStringLiteral("broken control")); };
    props[6].setList = [](const QStringList &) { throw std::runtime_error("broken list"); };
    DialogStorage storage([path = dir.path()] { return path; }, QStringLiteral("TForm4"), std::move(props));
    storage.restore();
    // CheckBox5 is last in the order, so its value arrives only if the restore went on after the
    // failure.
    EXPECT_TRUE(form.checkBox5);
    EXPECT_TRUE(storage.restored());
}

TEST(DialogStorage, MarksDecideWhatTheProgramEndWrites)
{
    TestFolder dir;
    Dialog d(dir);
    EXPECT_FALSE(d.storage.restored());
    EXPECT_FALSE(d.storage.saved());
    // Neither an explicit save nor the one at program end may create a file from values that were
    // never loaded.
    d.storage.save();
    d.storage.saveIfOpen();
    EXPECT_FALSE(dir.exists()) << "nothing to save before the first opening";

    // Program end while the dialog is open: saved once.
    d.storage.restore();
    EXPECT_TRUE(d.storage.restored());
    EXPECT_FALSE(d.storage.saved());
    d.storage.saveIfOpen();
    EXPECT_TRUE(d.storage.saved());
    EXPECT_EQ(dir.bytes(), kBuiltInFile);

    // Program end after a closing: nothing more.
    ASSERT_TRUE(QFile::remove(dir.path()));
    d.storage.saveIfOpen();
    EXPECT_FALSE(dir.exists());

    // The next opening clears the saved mark again.
    d.storage.restore();
    // Restoring works without the file and still starts a new round: values not yet saved, to be
    // written by the next save.
    EXPECT_FALSE(d.storage.saved());
    d.storage.save();
    EXPECT_TRUE(d.storage.saved());
    EXPECT_EQ(dir.bytes(), kBuiltInFile);
}

// Unlike saveIfOpen, saveCopyIfOpen writes without setting the saved mark, so a later save still
// has its work to do.
TEST(DialogStorage, TheSessionSaveRequestWritesTheOpenValuesAndLeavesThemDue)
{
    TestFolder dir;
    Dialog d(dir);
    d.storage.saveCopyIfOpen();
    EXPECT_FALSE(dir.exists()) << "nothing to save before the first opening";

    d.storage.restore();
    d.form = changedForm();
    d.storage.saveCopyIfOpen();
    // Another Dialog reads the file back, which shows that the written copy is complete and can be
    // restored.
    Dialog reader(dir);
    reader.storage.restore();
    EXPECT_EQ(reader.form, changedForm()) << "the open values are in the file";
    EXPECT_FALSE(d.storage.saved());

    // The logout is cancelled and the user goes on: the end (or the closing) writes the later values.
    d.form.edit1 = QStringLiteral("87654321");
    // Writes although a copy went out before, since that copy left the values due.
    d.storage.saveIfOpen();
    Dialog after(dir);
    after.storage.restore();
    EXPECT_EQ(after.form.edit1, QStringLiteral("87654321"));

    // Once saved, a save request has nothing more to write.
    ASSERT_TRUE(QFile::remove(dir.path()));
    d.storage.saveCopyIfOpen();
    EXPECT_FALSE(dir.exists());
}

TEST(DialogStorage, TheFirstRefusedWriteEndsTheSave)
{
    TestFolder dir;
    // A regular file in the place of a folder makes each path below it impossible to write, for
    // root as well.
    dir.put(QStringLiteral("blocker"), "a file where a folder should be");
    const QString bad = dir.path(QStringLiteral("blocker/mirvaklon.INI"));
    // armed keeps the switch from happening before the save under test; folderGone then selects
    // the path that cannot be written.
    bool armed = false, folderGone = false;
    Form form;
    std::vector<StoredProp> props = propsOf(form);
    // The program folder becomes unwritable while the company number is taken for saving.
    props[8].get = [&] {
        // Once gone, the folder stays gone until the test resets both flags.
        folderGone = folderGone || armed;
        return QStringLiteral("12345678");
    };
    // The path comes from a function, and the storage asks again during a save. That is why
    // entries before Edit1_Text still reach the good file and Edit1_Text itself is refused.
    DialogStorage storage([&] { return folderGone ? bad : dir.path(); }, QStringLiteral("TForm4"),
                          std::move(props));
    storage.restore();
    armed = true;
    try {
        storage.save();
        FAIL() << "no error";
    } catch (const AppError &e) {
        // The message names the path in use at the moment of the refusal, not the one the save
        // began with.
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + bad);
    }
    EXPECT_FALSE(storage.saved());
    const QByteArray file = dir.bytes();
    // A save is not all or nothing: what was written before the refusal stays, and nothing is
    // tried after it.
    EXPECT_TRUE(file.contains("CheckBox4_Checked=False\n")) << file.toStdString();
    EXPECT_FALSE(file.contains("Edit1_Text")) << file.toStdString();
    EXPECT_FALSE(file.contains("CheckBox5_Checked")) << file.toStdString();

    // The program end tries again, since the values were never saved.
    armed = folderGone = false;
    storage.saveIfOpen();
    EXPECT_TRUE(storage.saved());
    // The two missing lines are added at the end of the main section, next to each other and in
    // their usual order.
    EXPECT_TRUE(dir.bytes().contains("Edit1_Text=12345678\nCheckBox5_Checked=False\n"));
}
