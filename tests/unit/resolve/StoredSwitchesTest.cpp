/*
 * Writes small INI texts to a temporary folder, reads them back through a SettingsStore and
 * compares the resulting switches field by field. The store is opened on TForm1 while the switches
 * live in TForm4, so the reader has to look in a foreign section and must leave the store's own
 * selection as it was.
 */
#include "resolve/StoredSwitches.h"

#include "settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Stored {
    const char *what;
    // A null array means that no file is written at all, which differs from an empty file.
    QByteArray file;
    ResolverSettings expected;
};

TEST(StoredSwitches, ReadFromTheSettingsDialogsSection)
{
    // The expected values are positional and follow the member order of ResolverSettings. Absent
    // switches read as off, and an absent or unreadable display mode reads as 1.
    const Stored cases[] = {
        {"no file", {}, {false, false, false, false, false, 1}},
        {"every switch on, PDF application",
         "[TForm4]\nCheckBox1_Checked=True\nCheckBox2_Checked=True\nCheckBox3_Checked=True\n"
         "CheckBox4_Checked=True\nCheckBox5_Checked=True\nRadioGroup2_ItemIndex=0\n",
         {true, true, true, true, true, 0}},
        // Only the dialog's own word counts; section and key names match in any case.
        {"other spellings",
         "[tform4]\ncheckbox1_checked=true\nCheckBox2_Checked=1\nCHECKBOX3_CHECKED=True\n",
         {false, false, true, false, false, 1}},
        {"another section's keys",
         "[TForm1]\nCheckBox1_Checked=True\nRadioGroup2_ItemIndex=0\n",
         {false, false, false, false, false, 1}},
        {"display mode by the integer rule",
         "[TForm4]\nRadioGroup2_ItemIndex=0x0\nCheckBox5_Checked=\"True\"\n",
         {false, false, false, false, true, 0}},
        {"display mode not a number",
         "[TForm4]\nRadioGroup2_ItemIndex=okno\n",
         {false, false, false, false, false, 1}},
    };
    for (const Stored &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps one case's file from reaching the next.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mirvaklon.INI"));
        if (!c.file.isNull()) {
            // The file object ends with this block, which flushes and closes it before the store
            // reads the path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        SettingsStore storage([path] { return path; }, QStringLiteral("TForm1"));
        const ResolverSettings s = readStoredSwitches(storage);
        EXPECT_EQ(s.invoice, c.expected.invoice);
        EXPECT_EQ(s.card, c.expected.card);
        EXPECT_EQ(s.order, c.expected.order);
        EXPECT_EQ(s.inputBox, c.expected.inputBox);
        EXPECT_EQ(s.contract, c.expected.contract);
        EXPECT_EQ(s.displayMode, c.expected.displayMode);
        // The storage is left on its own section for the next caller.
        EXPECT_TRUE(storage.selectedSection().isEmpty());
    }
}

}   // namespace
