/*
 * Checks IniFile on real files: values are read and written by path, and after a write the file's
 * raw bytes are compared. The cases cover a missing file, files in UTF-16 and windows-1250, a file
 * reached through a link, and writes the system refuses. Refusals go through tryWrite, which turns
 * the outcome into an exit code, so that runUnprivileged can run the same attempt in a child
 * process without root's rights.
 */
#include "settings/IniFile.h"

#include "RawBytes.h"
#include "TestFolder.h"
#include "core/AppError.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(IniFile, MissingFileReadsNothingAndTheFirstWriteCreatesIt)
{
    TestFolder dir;
    IniFile ini(dir.path());
    // A missing file is no error for a reader; it looks like a file without the key.
    EXPECT_FALSE(ini.read(QStringLiteral("TForm4"), QStringLiteral("Edit1_Text")).has_value());
    ini.eraseSection(QStringLiteral("TForm4"));
    EXPECT_FALSE(dir.exists()) << "erasing in a missing file creates nothing";

    // This write has to create the file, the section and the key in one go.
    ini.write(QStringLiteral("TForm4"), QStringLiteral("Edit1_Text"), QStringLiteral("Příliš"));
    // A new file is UTF-8 without a mark.
    EXPECT_EQ(dir.bytes(), QByteArray("[TForm4]\nEdit1_Text=P\xC5\x99\xC3\xADli\xC5\xA1\n"));
    EXPECT_EQ(ini.read(QStringLiteral("tform4"), QStringLiteral("edit1_text")), QStringLiteral("Příliš"));
    // Listing the whole folder shows whether the write left something beside the INI file.
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("mirvaklon.INI")}) << "no temporary file left";
}

TEST(IniFile, Utf16FileKeepsItsMarkAndEncoding)
{
    TestFolder dir;
    dir.put(utf16le(QStringLiteral("[TForm4]\r\nEdit1_Text=Žluťoučký\r\n[http]\r\nSkripty=x\r\n")));
    IniFile ini(dir.path());
    EXPECT_EQ(ini.read(QStringLiteral("TForm4"), QStringLiteral("Edit1_Text")), QStringLiteral("Žluťoučký"));

    // The Cyrillic letter does not exist in windows-1250, so it would be lost if the file were
    // written back in that encoding.
    ini.write(QStringLiteral("TForm4"), QStringLiteral("Edit1_Text"), QStringLiteral("kůň Ж"));
    // Adds a new section, which must also get UTF-16 and the CRLF line ends of the lines before
    // it.
    ini.write(QStringLiteral("TForm1"), QStringLiteral("Hotkey"), QStringLiteral("49231"));
    EXPECT_EQ(dir.bytes(),
              utf16le(QStringLiteral(
                  "[TForm4]\r\nEdit1_Text=kůň Ж\r\n[http]\r\nSkripty=x\r\n[TForm1]\r\nHotkey=49231\r\n")));
}

TEST(IniFile, Cp1250FileKeepsItsEncoding)
{
    TestFolder dir;
    // "[LogOn]\r\nUser=Šťastný\r\n" in windows-1250
    dir.put(bytes({'[', 'L', 'o',  'g',  'O', 'n', ']', '\r', '\n', 'U',  's', 'e',
                   'r', '=', 0x8A, 0x9D, 'a', 's', 't', 'n',  0xFD, '\r', '\n'}));
    // The accented letters of the name are single bytes that do not form valid UTF-8, so the file
    // cannot be read as that.
    IniFile ini(dir.path());
    EXPECT_EQ(ini.read(QStringLiteral("logon"), QStringLiteral("user")), QStringLiteral("Šťastný"));

    // The new text goes in as three single bytes where UTF-8 would take six, and the bytes already
    // in the file stay as they were.
    ini.write(QStringLiteral("LogOn"), QStringLiteral("Database"), QStringLiteral("čřž"));
    EXPECT_EQ(dir.bytes(), bytes({'[', 'L',  'o',  'g', 'O', 'n', ']',  '\r', '\n', 'U',  's', 'e', 'r',
                                  '=', 0x8A, 0x9D, 'a', 's', 't', 'n',  0xFD, '\r', '\n', 'D', 'a', 't',
                                  'a', 'b',  'a',  's', 'e', '=', 0xE8, 0xF8, 0x9E, '\r', '\n'}));
    EXPECT_EQ(ini.read(QStringLiteral("LogOn"), QStringLiteral("Database")), QStringLiteral("čřž"));
}

TEST(IniFile, ReplacingKeepsPermissionsAndLinks)
{
    TestFolder dir;
    dir.put(QStringLiteral("real.INI"), "[A]\nx=1\n");
    // 0640 differs from the common defaults 0644 and 0600, so a file newly made in place of the
    // old one would give itself away.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path(QStringLiteral("real.INI"))).constData(), 0640), 0);
    // The path given to IniFile is the link; the content is in real.INI.
    ASSERT_TRUE(QFile::link(dir.path(QStringLiteral("real.INI")), dir.path()));

    IniFile ini(dir.path());
    // Repeated, so that a link or mode lost in one write would also affect the next. The last
    // value written is 2.
    for (int i = 0; i < 3; ++i)
        ini.write(QStringLiteral("A"), QStringLiteral("x"), QString::number(i));

    EXPECT_TRUE(QFileInfo(dir.path()).isSymLink());
    EXPECT_EQ(dir.bytes(QStringLiteral("real.INI")), QByteArray("[A]\nx=2\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path(QStringLiteral("real.INI"))).constData(), &st), 0);
    // The mask drops the file type and keeps the permission bits together with setuid, setgid and
    // sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The link and its target, and nothing else.
    EXPECT_EQ(dir.entries().size(), 2) << dir.entries().join(QLatin1Char(' ')).toStdString();
}

namespace {

// Runs fn in a child process that, when the tests run as root, first becomes "nobody": a
// folder's write permission does not stop root. Returns the child's exit code.
int runUnprivileged(const std::function<int()> &fn)
{
    // The child shares no memory with the test, so a failed expectation inside fn would not reach
    // the parent. The outcome must travel in the exit code.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to change first, because after setuid the process may no longer do it.
        // Code 90 reports that the rights could not be given up. The child leaves through _exit,
        // which runs no destructors or exit handlers, so it does not clean up what belongs to the
        // parent.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 99 stands for a child that did not exit by itself, for example one killed by a signal. Like
    // 90 it lies outside the codes of tryWrite.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Exit codes of the write attempt in the child.
constexpr int kRefusedWithPath = 0, kNotRefused = 1, kOtherMessage = 2;

int tryWrite(const QString &path)
{
    try {
        IniFile(path).write(QStringLiteral("TForm1"), QStringLiteral("Hotkey"), QStringLiteral("1"));
    } catch (const AppError &e) {
        // The message must match completely, including the path as the caller gave it.
        return e.message() == QStringLiteral("Unable to write to ") + path ? kRefusedWithPath : kOtherMessage;
    }
    return kNotRefused;
}

}   // namespace

TEST(IniFile, RefusedWriteNamesTheFileAndLeavesItAlone)
{
    const QByteArray old = "[TForm1]\nHotkey=49231\n";
    {
        SCOPED_TRACE("the folder is a regular file: refused for root too");
        TestFolder dir;
        dir.put(QStringLiteral("notafolder"), "x");
        // The path leads through a regular file, so it cannot be created whatever the user's
        // rights are.
        const QString path = dir.path(QStringLiteral("notafolder/mirvaklon.INI"));
        EXPECT_EQ(tryWrite(path), kRefusedWithPath);
        EXPECT_EQ(dir.bytes(QStringLiteral("notafolder")), QByteArray("x"));
    }
    {
        SCOPED_TRACE("a folder stands where the file should be");
        TestFolder dir;
        ASSERT_TRUE(QDir(dir.path(QString())).mkdir(QStringLiteral("mirvaklon.INI")));
        EXPECT_EQ(tryWrite(dir.path()), kRefusedWithPath);
        // The refused write must not have replaced the folder with a file.
        EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    }
    {
        SCOPED_TRACE("the program folder cannot be written by the user");
        TestFolder dir;
        ASSERT_TRUE(QDir(dir.path(QString())).mkdir(QStringLiteral("program")));
        const QString path = dir.path(QStringLiteral("program/mirvaklon.INI"));
        dir.put(QStringLiteral("program/mirvaklon.INI"), old);
        // Readable for everyone, writable by nobody but root.
        ::chmod(QFile::encodeName(dir.path(QString())).constData(), 0755);
        ::chmod(QFile::encodeName(dir.path(QStringLiteral("program"))).constData(), 0555);
        ::chmod(QFile::encodeName(path).constData(), 0644);
        // Run in the child, since root would be able to write here and the refusal would not
        // happen.
        EXPECT_EQ(runUnprivileged([&] { return tryWrite(path); }), kRefusedWithPath);
        EXPECT_EQ(dir.bytes(QStringLiteral("program/mirvaklon.INI")), old);
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // found. Afterwards the folder gets its write permission back, without which an ordinary
        // user could not delete the file in it.
        EXPECT_EQ(QDir(dir.path(QStringLiteral("program"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("mirvaklon.INI")});
        ::chmod(QFile::encodeName(dir.path(QStringLiteral("program"))).constData(), 0755);
    }
}
