// Another program's clipboard text against the size limit: clip_owner offers texts of any size,
// whole or incrementally (INCR), as real programs do; the real X11 monitor reads them.
#include "ClipText.h"
#include "Display.h"
#include "PlatformHarness.h"
#include "platform/ClipboardMonitor.h"

#include <QElapsedTimer>
#include <QTimer>
#include <optional>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

std::u16string expectedText(qint64 bytes)
{
    const std::string ascii = clipText(std::size_t(bytes));
    return std::u16string(ascii.begin(), ascii.end());
}

class ClipboardLimitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        settle(200);   // notifications left over from an earlier test
        monitor = createClipboardMonitor();
    }
    void TearDown() override
    {
        monitor.reset();
        owners.clear();
    }

    // An owner of the clipboard with a text of that many bytes; null when it did not take it.
    Companion *offer(qint64 bytes, const QStringList &options = {})
    {
        owners.push_back(std::make_unique<Companion>(QStringLiteral(MV_CLIP_OWNER),
                                                     QStringList{QString::number(bytes)} + options));
        return owners.back()->firstLine() == QLatin1String("ready") ? owners.back().get() : nullptr;
    }

    std::unique_ptr<ClipboardMonitor> monitor;
    std::vector<std::unique_ptr<Companion>> owners;
};

// What the owner reports after a transfer: "done <bytes sent>" or "abandoned <bytes sent>".
struct Report {
    QString outcome;
    qint64 sent = -1;
};

Report report(Companion &owner)
{
    const QStringList words = owner.nextLine(3000).split(QLatin1Char(' '));
    return words.size() == 2 ? Report{words[0], words[1].toLongLong()} : Report{};
}

TEST_F(ClipboardLimitTest, TextsUpToOneMebibyteAreReadExactlyLargerOnesAreNotRead)
{
    const struct {
        const char *offer;
        qint64 bytes;
        QStringList options;
        bool read;
        // For transfers in chunks: how the owner saw it end, and the most it may have sent.
        const char *outcome;
        qint64 maxSent;
    } cases[] = {
        {"whole, just under", kMiB - 1, {"--plain"}, true, nullptr, 0},
        {"whole, the limit itself", kMiB, {"--plain"}, true, nullptr, 0},
        {"whole, just over", kMiB + 1, {"--plain"}, false, nullptr, 0},
        {"in chunks, just under", kMiB - 1, {"--incr"}, true, "done", kMiB - 1},
        {"in chunks of 1000 bytes, just under",
         kMiB - 1,
         {"--incr", "--chunk", "1000"},
         true,
         "done",
         kMiB - 1},
        {"in chunks, the limit itself", kMiB, {"--incr"}, true, "done", kMiB},
        // the size announced: never started
        {"in chunks, just over", kMiB + 1, {"--incr"}, false, "abandoned", 0},
        {"64 MiB in chunks", 64 * kMiB, {}, false, "abandoned", 0},
        // announced too low: cut off at the chunk that passes the limit
        {"in chunks announced as 4 KiB, just over",
         kMiB + 1,
         {"--incr", "--hint", "4096"},
         false,
         "abandoned",
         kMiB + 1},
        {"64 MiB in chunks announced as nothing",
         64 * kMiB,
         {"--incr", "--hint", "0"},
         false,
         "abandoned",
         kMiB + 64 * 1024},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offer);
        Companion *owner = offer(c.bytes, c.options);
        ASSERT_TRUE(owner) << "the owner did not take the clipboard";
        QElapsedTimer timer;
        timer.start();
        const std::optional<std::u16string> offered = monitor->offeredText();
        const qint64 took = timer.elapsed();
        if (c.read) {
            ASSERT_TRUE(offered.has_value());
            EXPECT_EQ(offered->size(), std::size_t(c.bytes));
            EXPECT_TRUE(*offered == expectedText(c.bytes)) << "the text arrived changed";
        } else {
            EXPECT_FALSE(offered.has_value()) << offered->size() << " units read";
            EXPECT_LT(took, 500) << "ms to drop it";
        }
        if (c.outcome) {
            const Report r = report(*owner);
            EXPECT_EQ(r.outcome, QLatin1String(c.outcome));
            EXPECT_GE(r.sent, 0);
            EXPECT_LE(r.sent, c.maxSent) << "bytes the owner sent";
        }
        if (!c.read) {
            // The other questions agree, and the monitor is ready for the next owner.
            EXPECT_FALSE(monitor->hasText());
            EXPECT_TRUE(monitor->text().empty());
        }
        owners.clear();
    }
}

// The change handler's read while a program offers 64 MiB: the event loop keeps running, the
// change offers no text, and the next copy is read as usual.
TEST_F(ClipboardLimitTest, AHugeOfferKeepsTheProgramResponsiveAndOffersNoText)
{
    std::vector<std::optional<std::u16string>> changes;
    monitor->onChange = [&] { changes.push_back(monitor->offeredText()); };
    monitor->enable();

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticks.start(10);

    ASSERT_TRUE(offer(64 * kMiB));
    ASSERT_TRUE(waitFor([&] { return changes.size() >= 1; }));
    settle(300);
    EXPECT_FALSE(changes[0].has_value());
    EXPECT_LT(longestGap, 300) << "ms the event loop stood still";

    ASSERT_TRUE(offer(20));
    ASSERT_TRUE(waitFor([&] { return changes.size() >= 2; }));
    EXPECT_EQ(changes.back(), expectedText(20));
}

// An owner that takes the clipboard and never answers holds the program for the read's bound
// (1.5 s), not for QClipboard's five seconds; the next owner is read as usual.
TEST_F(ClipboardLimitTest, AnOwnerThatNeverAnswersCostsTheBoundAndNoMore)
{
    ASSERT_TRUE(offer(100, {QStringLiteral("--mute")}));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(monitor->offeredText().has_value());
    EXPECT_GE(timer.elapsed(), 1400);
    EXPECT_LE(timer.elapsed(), 2500);

    ASSERT_TRUE(offer(100));
    timer.restart();
    EXPECT_EQ(monitor->offeredText(), expectedText(100));
    EXPECT_LT(timer.elapsed(), 500);
}

}   // namespace
