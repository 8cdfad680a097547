/*
 * Tests SettingsStore against real files in a throw-away folder, written as raw bytes so that each
 * test controls exactly what is on the disk. A store gets its path from a callback and reads in
 * the section selected by a living Section object, or else in the default section given to its
 * constructor. A Snapshot holds one reading of the files for a run of reads. The last tests add a
 * second, installation-wide file that fills in keys the user's file lacks.
 */
#include "settings/SettingsStore.h"

#include "TestFolder.h"
#include "core/AppError.h"

#include <gtest/gtest.h>

namespace {

struct IntegerCase {
    const char *stored;   // the line's value as it stands in the file; nullptr: no key
    int expected;   // with 77 as the caller's default
};

// The null check matters: streaming a null const char* is undefined behaviour, and the first case
// has one.
std::ostream &operator<<(std::ostream &os, const IntegerCase &c)
{
    return os << (c.stored ? c.stored : "(missing)");
}

class readInteger : public testing::TestWithParam<IntegerCase> {};

// The callback owns a copy of the path, so it does not refer to the TestFolder. The folder must
// still outlive the store's use, as its end deletes the file.
SettingsStore storageIn(const TestFolder &dir)
{
    return SettingsStore([path = dir.path()] { return path; }, QStringLiteral("TForm1"));
}

}   // namespace

TEST_P(readInteger, FollowsTheIntegerRule)
{
    const IntegerCase &c = GetParam();
    TestFolder dir;
    // Without the key the section is still there, so that case tests a missing key and not a
    // missing section.
    dir.put(c.stored ? QByteArray("[LogOn]\nSQLport=") + c.stored + "\n" : QByteArray("[LogOn]\nIP=x\n"));
    SettingsStore fs = storageIn(dir);
    // Has to be a named variable: the section stays selected for as long as the object lives, and
    // a temporary would give it up at the end of this statement.
    const SettingsStore::Section logOn(fs, QStringLiteral("LogOn"));
    EXPECT_EQ(fs.readInteger(QStringLiteral("SQLport"), 77), c.expected);
}

// A value that is no integer as a whole gives the default; nothing is clamped or read in part, so
// 12a is 77 and not 12. Decimal values must fit a signed 32-bit int. Hexadecimal ones may fill all
// 32 bits and are taken as the bit pattern, so 0xFFFFFFFF is -1, while 0x100000000 needs a 33rd
// bit and gives 77. The smallest int is written as a subtraction because 2147483648 itself does
// not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, readInteger,
    testing::Values(IntegerCase{nullptr, 77}, IntegerCase{"", 77}, IntegerCase{"   ", 77},
                    IntegerCase{"3306", 3306}, IntegerCase{"  3307  ", 3307}, IntegerCase{"\"3308\"", 3308},
                    IntegerCase{"007", 7}, IntegerCase{"-12", -12}, IntegerCase{"+12", 12},
                    IntegerCase{"-0", 0}, IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"2147483648", 77},
                    IntegerCase{"-2147483649", 77}, IntegerCase{"99999999999999999999", 77},
                    IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"0x0000000000FF", 255},
                    IntegerCase{"0x7FFFFFFF", 2147483647}, IntegerCase{"0xFFFFFFFF", -1},
                    IntegerCase{"0x100000000", 77}, IntegerCase{"0x", 77}, IntegerCase{"0xG", 77},
                    IntegerCase{"-0x10", 77}, IntegerCase{"$10", 77}, IntegerCase{"12a", 77},
                    IntegerCase{"1 2", 77}, IntegerCase{"1e3", 77}, IntegerCase{"3.0", 77},
                    IntegerCase{"+", 77}, IntegerCase{"--1", 77},
                    IntegerCase{"\xEF\xBC\x91\xEF\xBC\x92", 77} /* full-width digits */,
                    IntegerCase{"\xD9\xA1", 77} /* Arabic-Indic one */
                    ));

TEST(SettingsStore, ReadStringInTheSelectedOrDefaultSection)
{
    TestFolder dir;
    // Empty stands in both sections with different values, so a read from the wrong one shows. The
    // blanks around db.example must not reach the caller.
    dir.put("[TForm1]\nHotkey=49227\nEmpty=\n[LogOn]\nIP= db.example \nEmpty=set\n");
    SettingsStore fs = storageIn(dir);

    EXPECT_EQ(fs.readString(QStringLiteral("Hotkey"), QStringLiteral("0")), QStringLiteral("49227"));
    // QString() equals any empty string, so this tells empty from the default, not null from
    // empty.
    EXPECT_EQ(fs.readString(QStringLiteral("Empty"), QStringLiteral("dflt")), QString())
        << "present but empty";
    EXPECT_EQ(fs.readString(QStringLiteral("IP"), QStringLiteral("dflt")), QStringLiteral("dflt"))
        << "IP is not in TForm1";

    {
        // Section and key names match without regard to case: logon finds [LogOn] and ip finds IP.
        // selectedSection() gives the name as the caller spelled it, not as the file has it.
        const SettingsStore::Section logOn(fs, QStringLiteral("logon"));
        EXPECT_EQ(fs.selectedSection(), QStringLiteral("logon"));
        EXPECT_EQ(fs.readString(QStringLiteral("ip"), QStringLiteral("dflt")), QStringLiteral("db.example"));
        EXPECT_EQ(fs.readString(QStringLiteral("Password"), QString()), QString());
        {
            const SettingsStore::Section inner(fs, QStringLiteral("TForm1"));
            EXPECT_EQ(fs.readInteger(QStringLiteral("Hotkey"), 0), 49227);
        }
        EXPECT_EQ(fs.selectedSection(), QStringLiteral("logon"))
            << "an inner section gives the outer one back";
    }
    // With no Section alive the selected name is empty, yet reads go to TForm1, the constructor's
    // default.
    EXPECT_TRUE(fs.selectedSection().isEmpty());
    EXPECT_EQ(fs.readInteger(QStringLiteral("Hotkey"), 0), 49227);
}

TEST(SettingsStore, WriteIntegerGoesToTheFileAtOnce)
{
    TestFolder dir;
    dir.put("[TForm4]\nEdit1_Text=12345678\n");
    QString target = dir.path();
    // Captured by reference, so that assigning to target below moves the store to another file.
    SettingsStore fs([&target] { return target; }, QStringLiteral("TForm1"));

    fs.writeInteger(QStringLiteral("Hotkey"), 49231);
    // No section is selected, so the key goes to TForm1. That section is new and is added at the
    // end, with the bytes before it unchanged.
    EXPECT_EQ(dir.bytes(), QByteArray("[TForm4]\nEdit1_Text=12345678\n[TForm1]\nHotkey=49231\n"));
    fs.writeInteger(QStringLiteral("Hotkey"), -5);
    EXPECT_EQ(fs.readInteger(QStringLiteral("Hotkey"), 0), -5);

    // The path is asked at every access: the file follows the running executable.
    target = dir.path(QStringLiteral("other.INI"));
    const SettingsStore::Section dialog(fs, QStringLiteral("TForm4"));
    // The first file has 12345678 under this key; getting the default proves that the store now
    // looks at other.INI, which does not exist yet.
    EXPECT_EQ(fs.readString(QStringLiteral("Edit1_Text"), QStringLiteral("none")), QStringLiteral("none"));
    // Creates the missing file together with its section.
    fs.writeInteger(QStringLiteral("RadioGroup3_ItemIndex"), 2);
    EXPECT_EQ(dir.bytes(QStringLiteral("other.INI")), QByteArray("[TForm4]\nRadioGroup3_ItemIndex=2\n"));
}

TEST(SettingsStore, RefusedWriteThrows)
{
    TestFolder dir;
    // A plain file where the path needs a folder: opening anything below it fails whatever rights
    // the user has, which a write-protected folder would not ensure for root.
    dir.put(QStringLiteral("file"), "x");
    const QString path = dir.path(QStringLiteral("file/mirvaklon.INI"));
    SettingsStore fs([path] { return path; }, QStringLiteral("TForm1"));
    try {
        fs.writeInteger(QStringLiteral("Hotkey"), 1);
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + path);
    }
}

TEST(SettingsStore, ASnapshotServesItsReadsFromOneReadingUntilItEndsOrAWrite)
{
    TestFolder dir;
    dir.put("[LogOn]\nIP=first.example\nSQLport=3306\n");
    SettingsStore fs = storageIn(dir);
    const SettingsStore::Section logOn(fs, QStringLiteral("LogOn"));
    {
        const SettingsStore::Snapshot reading(fs);
        // Changes the file behind the store's back. Only a read that goes to the disk again can
        // return second.example or 3307.
        dir.put("[LogOn]\nIP=second.example\nSQLport=3307\n");
        EXPECT_EQ(fs.readString(QStringLiteral("IP"), QString()), QStringLiteral("first.example"));
        {
            const SettingsStore::Snapshot inner(fs);   // keeps the outer reading, and ends with it only
        }
        EXPECT_EQ(fs.readInteger(QStringLiteral("SQLport"), 0), 3306)
            << "an inner snapshot ended the outer one";
        EXPECT_EQ(fs.readString(QStringLiteral("User"), QStringLiteral("dflt")), QStringLiteral("dflt"));

        // A write ends it: the file is read again, with the write in it.
        fs.writeInteger(QStringLiteral("Timeout"), 5);
        // Getting second.example also shows that the write changed the file as it stood on the
        // disk and did not put the snapshot's older content back.
        EXPECT_EQ(fs.readString(QStringLiteral("IP"), QString()), QStringLiteral("second.example"));
        EXPECT_EQ(fs.readInteger(QStringLiteral("Timeout"), 0), 5);
    }
    dir.put("[LogOn]\nIP=third.example\n");
    EXPECT_EQ(fs.readString(QStringLiteral("IP"), QString()), QStringLiteral("third.example"))
        << "after the snapshot";

    // A snapshot of a missing file gives the defaults, even if the file appears meanwhile.
    QFile::remove(dir.path());
    // The absence of the file is part of the reading, so the file written next stays unseen.
    const SettingsStore::Snapshot reading(fs);
    dir.put("[LogOn]\nIP=fourth.example\n");
    EXPECT_EQ(fs.readString(QStringLiteral("IP"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

namespace {

// The user's file and the installation's file side by side, and which one a read takes.
struct InstallationCase {
    const char *what;
    const char *section;
    const char *key;
    const char *expected;   // with "default" as the caller's default
};

// GoogleTest's other way to print a parameter, used here in place of operator<<.
void PrintTo(const InstallationCase &c, std::ostream *os)
{
    *os << c.what;
}

class InstallationValues : public testing::TestWithParam<InstallationCase> {};

}   // namespace

TEST_P(InstallationValues, TheUsersFileWinsKeyByKey)
{
    const InstallationCase &c = GetParam();
    TestFolder dir;
    dir.put("[LogOn]\nIP=10.0.0.1\nUser=\n[http]\nscripts=https://user.example\n[TForm1]\nHotkey=1\n");
    // Where both files have a key its values differ, so the result tells which file it came from.
    // The section in capitals and the commented-out Password test the matching of names and the
    // skipping of comments.
    dir.put(QStringLiteral("installation.INI"),
            "[LOGON]\nIP=192.0.2.1\nSQLport=3310\nUser=everyone\n; Password=commented out\n"
            "[http]\nscripts=https://installation.example\n[TForm1]\nHotkey=2\nFormVersion=3\n"
            "[TForm4]\nEdit1_Text=123\n");
    // The third argument is the callback for the installation's file, asked for a key that the
    // user's file lacks.
    SettingsStore store([path = dir.path()] { return path; }, QStringLiteral("TForm1"),
                        [path = dir.path(QStringLiteral("installation.INI"))] { return path; });
    const SettingsStore::Section section(store, QString::fromLatin1(c.section));
    // Compared as std::string, since comparing with a bare const char* needs a readable value on
    // both sides of a failure message.
    EXPECT_EQ(store.readString(QString::fromLatin1(c.key), QStringLiteral("default")).toStdString(),
              c.expected);
    // A run of reads from one look at each file gives the same.
    const SettingsStore::Snapshot snapshot(store);
    EXPECT_EQ(store.readString(QString::fromLatin1(c.key), QStringLiteral("default")).toStdString(),
              c.expected);
}

// The key decides, not the value: User= in the user's file gives an empty string although the
// installation has everyone. LogOn falls back to the installation's file, while TForm1 and TForm4
// do not: FormVersion=3 stands there and the read still gives the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallationValues,
    testing::Values(InstallationCase{"in both: the user's", "LogOn", "IP", "10.0.0.1"},
                    InstallationCase{"empty in the user's file still wins", "LogOn", "User", ""},
                    InstallationCase{"only in the installation's (its section in capitals)", "LogOn",
                                     "SQLport", "3310"},
                    InstallationCase{"in neither", "LogOn", "Database", "default"},
                    InstallationCase{"commented out in the installation's", "LogOn", "Password", "default"},
                    InstallationCase{"http, in both", "http", "scripts", "https://user.example"},
                    InstallationCase{"other sections never come from the installation", "TForm1",
                                     "FormVersion", "default"},
                    InstallationCase{"nor the dialog's", "TForm4", "Edit1_Text", "default"}));

TEST(InstallationValues, AMissingInstallationFileOrNoneGivesTheDefault)
{
    TestFolder dir;
    dir.put("[LogOn]\nIP=10.0.0.1\n");
    // One store names an installation file that was never created, the other has no callback for
    // it at all; both must act as if there were only the user's file.
    SettingsStore missing([path = dir.path()] { return path; }, QStringLiteral("TForm1"),
                          [path = dir.path(QStringLiteral("absent.INI"))] { return path; });
    SettingsStore none([path = dir.path()] { return path; }, QStringLiteral("TForm1"));
    // Pointers, so that the loop works on the two stores themselves and not on copies.
    for (SettingsStore *store : {&missing, &none}) {
        const SettingsStore::Section logOn(*store, QStringLiteral("LogOn"));
        EXPECT_EQ(store->readString(QStringLiteral("IP"), QStringLiteral("d")), QStringLiteral("10.0.0.1"));
        EXPECT_EQ(store->readInteger(QStringLiteral("SQLport"), 3306), 3306);
    }
}
