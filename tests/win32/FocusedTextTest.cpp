// Reading the focused control of the program in front, as the hot key does.
#include "platform/win32/SystemText.h"
#include "platform/win32/Win32FocusedTextReader.h"
#include "support/ChildProcess.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace std::chrono_literals;

namespace {

// Each read gets this as its time limit. The test with the hanging program allows 400 ms on top,
// so 600 ms in all.
constexpr std::chrono::milliseconds kBudget{200};

std::string utf8(const std::u16string &text)
{
    return SystemText::toUtf8(SystemText::fromU16(text));
}

// Another program in front with its control focused.
struct Target {
    // Blocks until the helper has printed its ready line, for at most 10 seconds. A constructor
    // returns nothing, so it can't use ASSERT: a bad start is recorded as a failure and the test
    // runs on with window still null.
    Target(const std::wstring &kind, const std::wstring &text, int selStart, int selEnd) :
        process(besideTest(L"edit_target.exe"),
                {kind, text, std::to_wstring(selStart), std::to_wstring(selEnd)})
    {
        const std::string ready = process.readLine(10s).value_or("");
        EXPECT_TRUE(ready.starts_with("ready ")) << ready;
        // "ready " is six characters, and the window handle follows as a decimal number: "ready
        // 1234" gives 1234. The length check keeps std::stoull from throwing on an empty rest.
        if (ready.size() > 6)
            window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(ready.substr(6))));
    }
    ChildProcess process;
    HWND window = nullptr;
};

struct Field {
    const char *name;
    std::wstring kind;
    std::wstring text;
    // Offsets count UTF-16 units and a line break takes two: "první řádek" is 11 units, so the
    // second line starts at 13.
    int selStart, selEnd;
    std::u16string expectedText;
    int expectedStart, expectedEnd;
};

TEST(FocusedText, AnotherProgramsFocusedControlGivesItsTextAndSelection)
{
    const Field fields[] = {
        {"caret inside a number", L"single", L"Faktura 2018000123 zaplacena", 12, 12,
         u"Faktura 2018000123 zaplacena", 12, 12},
        {"selection", L"single", L"IČ: 12345679, DIČ: CZ12345679", 4, 29, u"IČ: 12345679, DIČ: CZ12345679", 4,
         29},
        {"multi-line, caret at the start of the second line", L"multi", L"první řádek\r\n2018000123 druhý",
         13, 13, u"první řádek\r\n2018000123 druhý", 13, 13},
        {"empty field", L"single", L"", 0, 0, u"", 0, 0},
        {"password field", L"password", L"2018000123", 3, 3, u"", 0, 0},
        {"no text field: its name, no selection", L"button", L"Faktura 2018000123", 0, 0,
         u"Faktura 2018000123", 0, 0},
    };
    Win32FocusedTextReader reader;
    for (const Field &f : fields) {
        SCOPED_TRACE(f.name);
        Target target(f.kind, f.text, f.selStart, f.selEnd);
        // The reader takes whatever window is in front, so with another one there the comparisons
        // below would say nothing about the target.
        ASSERT_EQ(GetForegroundWindow(), target.window);
        const FocusedText read = reader.read(kBudget);
        EXPECT_EQ(utf8(read.text), utf8(f.expectedText));
        EXPECT_EQ(read.selStart, f.expectedStart);
        EXPECT_EQ(read.selEnd, f.expectedEnd);
        // The attachment is undone: our thread has no focused control of its own again.
        EXPECT_EQ(GetFocus(), nullptr);
    }
}

TEST(FocusedText, ALongerTextArrivesCutToTheRequestsCapacity)
{
    Target target(L"long", L"70000", 0, 0);
    ASSERT_EQ(GetForegroundWindow(), target.window);
    const FocusedText read = Win32FocusedTextReader().read(kBudget);
    ASSERT_EQ(read.text.size(), 65534u);
    // The first line is 58 digits; with its line break that makes 60 units, and the last two
    // compared are the start of the next line.
    EXPECT_EQ(utf8(read.text.substr(0, 62)),
              "0123456789012345678901234567890123456789012345678901234567\r\n01");
}

TEST(FocusedText, AProgramThatStopsAnsweringGivesNoTextWithinTheBudget)
{
    Target target(L"single", L"2018000123", 4, 4);
    ASSERT_EQ(GetForegroundWindow(), target.window);
    target.process.writeLine("hang 5000");
    // writeLine doesn't wait for the helper to act on the command, and a read sent too early could
    // still be answered.
    Sleep(100);   // the hang has begun

    const auto start = std::chrono::steady_clock::now();
    const FocusedText read = Win32FocusedTextReader().read(kBudget);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(utf8(read.text), "");
    EXPECT_EQ(read.selStart, 0);
    EXPECT_EQ(read.selEnd, 0);
    EXPECT_LT(took, kBudget + 400ms);   // slack for a loaded machine; no answer would take 5 s
    // Giving up must undo the attachment just as a successful read does.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST(FocusedText, OurOwnWindowInFrontIsReadWithoutAttaching)
{
    HWND frame = CreateWindowExW(0, L"STATIC", L"own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"číslo 45123678", WS_CHILD | WS_VISIBLE, 0, 0, 280, 20, frame,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(frame);
    // Comes after the frame is activated, because default activation handling gives the focus to
    // the frame itself.
    SetFocus(edit);
    // "číslo " fills offsets 0 to 5, so 8 to 11 selects "123" inside 45123678.
    SendMessageW(edit, EM_SETSEL, 8, 11);
    pumpFor(50ms);
    ASSERT_EQ(GetForegroundWindow(), frame);

    const FocusedText read = Win32FocusedTextReader().read(kBudget);
    EXPECT_EQ(utf8(read.text), "číslo 45123678");
    EXPECT_EQ(read.selStart, 8);
    EXPECT_EQ(read.selEnd, 11);
    // The edit belongs to this thread, so unlike in the tests above the focus must survive the
    // read.
    EXPECT_EQ(GetFocus(), edit);
    DestroyWindow(frame);
}

}   // namespace
