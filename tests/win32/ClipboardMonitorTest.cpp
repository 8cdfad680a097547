// The clipboard as the program sees it when other programs change it.
#include "platform/PlatformError.h"
#include "platform/win32/SystemText.h"
#include "platform/win32/Win32ClipboardMonitor.h"
#include "support/ChildProcess.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Another program changes the clipboard and ends.
void otherProgramWrites(const std::vector<std::wstring> &args)
{
    ChildProcess writer(besideTest(L"clip_writer.exe"), args);
    ASSERT_EQ(writer.readLine(10s), "done");
    ASSERT_EQ(writer.waitExit(10s), 0u);
}

struct ClipboardTest : ::testing::Test {
    void SetUp() override
    {
        monitor.onChange = [this] { ++changes; };
    }
    // The count settles: a change that was reported twice would show within this time.
    int changesAfterSettling()
    {
        pumpUntil([this] { return changes > 0; }, 5s);
        pumpFor(300ms);
        return changes;
    }

    Win32ClipboardMonitor monitor;
    int changes = 0;
};

struct Offer {
    const char *name;
    std::vector<std::wstring> writerArgs;
    bool hasText;
    std::u16string text;
};

TEST_F(ClipboardTest, EachChangeByAnotherProgramIsReportedOnceWithWhatItOffers)
{
    const Offer offers[] = {
        {"unicode text", {L"unicode", L" Faktura č. 2018000123\r\n"}, true, u" Faktura č. 2018000123\r\n"},
        {"ANSI text only", {L"ansi", L"2018000123"}, true, u"2018000123"},
        {"a picture only", {L"bitmap"}, false, u""},
        {"empty text", {L"unicode", L""}, true, u""},
    };
    monitor.enable();
    for (const Offer &offer : offers) {
        SCOPED_TRACE(offer.name);
        changes = 0;
        otherProgramWrites(offer.writerArgs);
        EXPECT_EQ(changesAfterSettling(), 1);
        EXPECT_EQ(monitor.hasText(), offer.hasText);
        EXPECT_EQ(monitor.text(), offer.text);
    }
}

TEST_F(ClipboardTest, EnableAndDisableAreIdempotentAndDisabledHearsNothing)
{
    monitor.enable();
    monitor.enable();   // a second join must not double the reports
    EXPECT_TRUE(monitor.enabled());
    otherProgramWrites({L"unicode", L"1"});
    EXPECT_EQ(changesAfterSettling(), 1);

    monitor.disable();
    monitor.disable();
    EXPECT_FALSE(monitor.enabled());
    changes = 0;
    otherProgramWrites({L"unicode", L"2"});
    pumpFor(500ms);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(monitor.text(), u"2");   // reading needs no monitoring

    monitor.enable();
    otherProgramWrites({L"unicode", L"3"});
    EXPECT_EQ(changesAfterSettling(), 1);
}

TEST_F(ClipboardTest, EmptyingRemovesTheTextAnotherProgramLeft)
{
    otherProgramWrites({L"unicode", L"2018000123"});
    ASSERT_TRUE(monitor.hasText());
    monitor.empty();
    EXPECT_FALSE(monitor.hasText());
    EXPECT_EQ(monitor.text(), u"");
    // Emptied before monitoring starts, as at start-up: the old text is never reported.
    monitor.enable();
    pumpFor(300ms);
    EXPECT_EQ(changes, 0);
}

TEST_F(ClipboardTest, AClipboardHeldOpenByAnotherProgramIsReportedWithTheSystemsReason)
{
    otherProgramWrites({L"unicode", L"kept"});
    {
        ChildProcess holder(besideTest(L"clip_writer.exe"), {L"hold"});
        ASSERT_EQ(holder.readLine(10s), "held");
        // The system's own sentence for the refusal, on one line.
        const std::string reason = SystemText::errorMessage(ERROR_ACCESS_DENIED);
        EXPECT_NE(reason.find("denied"), std::string::npos) << reason;
        EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos);
        const std::string expected = "Cannot open clipboard: " + reason;
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt == 0 ? "empty" : "text");
            try {
                if (attempt == 0)
                    monitor.empty();
                else
                    (void)monitor.text();
                ADD_FAILURE() << "no error";
            } catch (const PlatformError &e) {
                EXPECT_EQ(std::string(e.what()), expected);
            }
        }
    }
    // Not retried, and nothing was changed: once the other program lets go, the text is there.
    EXPECT_EQ(monitor.text(), u"kept");
}

}   // namespace
