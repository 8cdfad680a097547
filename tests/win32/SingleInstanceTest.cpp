// One instance per executable path: the helper starts as the program does.
#include "platform/win32/Win32SingleInstance.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>

using namespace std::chrono_literals;

namespace {

std::wstring upperCase(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return text;
}

// Expects a line already checked to start with "first ", which is six characters: "first 1234"
// gives the handle 1234. Without digits there std::stoull throws.
HWND windowOf(const std::string &firstLine)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(firstLine.substr(6))));
}

struct SingleInstanceTest : ::testing::Test {
    void SetUp() override
    {
        // Each test has its own copy, so no entry of another test can interfere.
        const std::wstring folder = freshFolder(std::to_wstring(++counter));
        program = folder + L"instance_holder.exe";
        ASSERT_TRUE(CopyFileW(besideTest(L"instance_holder.exe").c_str(), program.c_str(), FALSE));
    }
    // Static, because each test gets a new fixture object: the count must outlive it to give the
    // next test another folder.
    static inline int counter = 0;
    std::wstring program;
};

TEST_F(SingleInstanceTest, ASecondStartOfTheSamePathInAnyLetterCaseEndsWithCodeZero)
{
    ChildProcess first(program, {});
    // The second start may come only after this line. Otherwise the two processes would race for
    // the entry and either could be the first.
    const std::string line = first.readLine(10s).value_or("");
    ASSERT_TRUE(line.starts_with("first ")) << line;

    for (const std::wstring &path : {program, upperCase(program)}) {
        ChildProcess second(path, {});
        EXPECT_EQ(second.readLine(10s), "second 1");
        EXPECT_EQ(second.waitExit(10s), 0u);
    }
    EXPECT_FALSE(first.waitExit(0ms).has_value());   // the first goes on
}

TEST_F(SingleInstanceTest, TheSecondStartBringsTheFirstWindowForwardRestored)
{
    ChildProcess first(program, {});
    const std::string line = first.readLine(10s).value_or("");
    ASSERT_TRUE(line.starts_with("first ")) << line;
    const HWND window = windowOf(line);
    // The window has to start minimized, or the restored state checked below would prove nothing.
    ASSERT_TRUE(IsIconic(window));

    ChildProcess second(program, {});
    EXPECT_EQ(second.readLine(10s), "second 1");
    // Once the second process has ended, its call to the first window is over, so the state can be
    // checked without polling.
    EXPECT_EQ(second.waitExit(10s), 0u);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(GetForegroundWindow(), window);
}

TEST_F(SingleInstanceTest, ACopyInAnotherFolderRunsAsAnInstanceOfItsOwn)
{
    ChildProcess first(program, {});
    ASSERT_TRUE(first.readLine(10s).value_or("").starts_with("first "));

    // File name and contents stay the same and only the folder differs, so the full path must be
    // what tells instances apart.
    const std::wstring copy = freshFolder(L"copy") + L"instance_holder.exe";
    ASSERT_TRUE(CopyFileW(program.c_str(), copy.c_str(), FALSE));
    ChildProcess other(copy, {});
    EXPECT_TRUE(other.readLine(10s).value_or("").starts_with("first "));
    EXPECT_FALSE(other.waitExit(200ms).has_value());
}

TEST_F(SingleInstanceTest, AnInstanceThatEndedAnyWayLeavesNothingBehind)
{
    {
        ChildProcess crashed(program, {});
        ASSERT_TRUE(crashed.readLine(10s).value_or("").starts_with("first "));
        // A killed process runs no cleanup of its own, so the entry must vanish with the process
        // for the next start to be first.
        crashed.kill();
    }
    {
        ChildProcess next(program, {});
        EXPECT_TRUE(next.readLine(10s).value_or("").starts_with("first "));
    }   // ends normally when its input closes
    ChildProcess again(program, {});
    EXPECT_TRUE(again.readLine(10s).value_or("").starts_with("first "));
}

TEST(SingleInstanceEntry, AnEntryIsHeldInThisProcessUntilItsObjectEnds)
{
    const std::wstring path = L"C:\\Program Files\\TarVel\\mirvaklon.exe";
    {
        Win32SingleInstance entry;
        ASSERT_TRUE(entry.acquire(path));
        EXPECT_TRUE(entry.acquire(path));   // entering again keeps the entry
        Win32SingleInstance second;
        // The entry belongs to the object, not to the process: a second object is refused even
        // here, and a different letter case doesn't get round it.
        EXPECT_FALSE(second.acquire(L"c:\\program files\\tarvel\\MIRVAKLON.EXE"));
        EXPECT_FALSE(second.activateFirst());   // no window was announced
    }
    Win32SingleInstance later;
    // Both objects of the inner block are gone by now, so the path is free again while the process
    // still runs.
    EXPECT_TRUE(later.acquire(path));
}

}   // namespace
