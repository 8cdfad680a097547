// The Wayland clipboard monitor against sway: wl-copy and wayland_clip_owner as Wayland programs,
// a GTK window on XWayland as an X11 program, and this process's own copies.
#include "PlatformHarness.h"
#include "platform/ClipboardMonitor.h"
#include "platform/wayland/WaylandClipboardMonitor.h"

#include "ClipText.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

struct Change {
    bool hasText;
    std::u16string text;
    std::optional<std::u16string> offered;
};

std::u16string expectedText(qint64 bytes)
{
    const std::string ascii = clipText(std::size_t(bytes));
    return std::u16string(ascii.begin(), ascii.end());
}

class WaylandClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "needs a Wayland session (run inside scripts/wayland-session.sh)";
        settle(200);
        monitor = WaylandClipboardMonitor::connect();
        ASSERT_TRUE(monitor) << "the compositor offers no data-control manager";
        monitor->onChange = [this] {
            // asked first, as the main form asks: the other reads must agree with it
            std::optional<std::u16string> offered = monitor->offeredText();
            changes.push_back({monitor->hasText(), monitor->text(), std::move(offered)});
        };
    }

    void TearDown() override
    {
        monitor.reset();
        owners.clear();
    }

    // wl-copy in the foreground owns the clipboard until another owner takes it or it is killed.
    Companion &wlCopy(const QStringList &arguments)
    {
        owners.push_back(std::make_unique<Companion>(
            QStringLiteral("wl-copy"), QStringList{QStringLiteral("--foreground")} + arguments));
        return *owners.back();
    }
    // Our own owner; null when it did not take the clipboard. An enabled monitor may read the
    // offer before the owner has heard that it is the owner: "done" may come before "ready".
    Companion *own(const QStringList &arguments)
    {
        owners.push_back(std::make_unique<Companion>(QStringLiteral(MV_WAYLAND_CLIP_OWNER), arguments));
        QString line = owners.back()->firstLine();
        while (line.startsWith(QLatin1String("done ")))
            line = owners.back()->nextLine();
        if (line == QLatin1String("ready"))
            return owners.back().get();
        ADD_FAILURE() << "the owner said \"" << line.toStdString() << "\"";
        return nullptr;
    }
    // An X11 program's copy; null when it did not copy.
    Companion *x11Copy(const QString &text)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        owners.push_back(std::make_unique<Companion>(
            QStringLiteral("python3"), QStringList{QStringLiteral(MV_X11_COPY_FIELD), text}, environment));
        return owners.back()->firstLine() == QLatin1String("copied") ? owners.back().get() : nullptr;
    }
    bool changesReach(std::size_t n, int ms = 5000)
    {
        return waitFor([&] { return changes.size() >= n; }, ms);
    }
    // What a Wayland program pastes now.
    static QString wlPaste()
    {
        const ProgramResult r =
            runProgram(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}, {.handleEvents = true});
        return r.exitCode == 0 ? QString::fromUtf8(r.output) : QString();
    }

    std::unique_ptr<WaylandClipboardMonitor> monitor;
    std::vector<Change> changes;
    std::vector<std::unique_ptr<Companion>> owners;
};

TEST_F(WaylandClipboardTest, TheFactoryChoosesTheWaylandBackendWhereTheCompositorOffersIt)
{
    EXPECT_TRUE(dynamic_cast<WaylandClipboardMonitor *>(createClipboardMonitor().get()));

    // a Wayland display that names no compositor: the X11 monitor
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", "no-such-compositor");
    std::unique_ptr<ClipboardMonitor> elsewhere = createClipboardMonitor();
    qputenv("WAYLAND_DISPLAY", display);
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(dynamic_cast<WaylandClipboardMonitor *>(elsewhere.get()));
}

TEST_F(WaylandClipboardTest, EveryCopyIsReportedOnceWithItsExactText)
{
    monitor->enable();
    const QString czech = QStringLiteral(" Příliš žluťoučký kůň 2018000123\r\n");
    const std::u16string expected = czech.toStdU16String();

    QElapsedTimer timer;
    timer.start();
    wlCopy({QStringLiteral("--"), czech});
    ASSERT_TRUE(changesReach(1));
    const qint64 reported = timer.elapsed();
    EXPECT_TRUE(changes[0].hasText);
    EXPECT_EQ(changes[0].text, expected);   // untrimmed: trimming is the caller's rule
    EXPECT_EQ(changes[0].offered, expected);
    std::printf("wl-copy to the change handler: %lld ms\n", reported);

    // the same text again is a change too
    Companion &second = wlCopy({QStringLiteral("--"), czech});
    ASSERT_TRUE(changesReach(2));
    EXPECT_EQ(changes[1].offered, expected);

    // the owner leaves: a change that offers nothing
    second.kill();
    ASSERT_TRUE(changesReach(3));
    EXPECT_FALSE(changes[2].hasText);
    EXPECT_FALSE(changes[2].offered.has_value());

    // an X11 program's copy, passed on by the compositor
    ASSERT_TRUE(x11Copy(QStringLiteral("x11 2018000124"))) << "the X11 program did not copy";
    ASSERT_TRUE(changesReach(4));
    EXPECT_EQ(changes.back().offered, u"x11 2018000124");

    settle(600);
    ASSERT_EQ(changes.size(), 4u) << "each copy once";
}

// A copy in one of our own windows: the compositor offers it on our behalf and would ask our X
// connection for the data, which the monitor reads from Qt instead.
TEST_F(WaylandClipboardTest, OurOwnCopyIsReportedWithItsText)
{
    QRasterWindow window;
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    ASSERT_TRUE(waitFor([&] { return window.isActive(); })) << "the compositor gives our window no focus";
    monitor->enable();

    QElapsedTimer timer;
    timer.start();
    QGuiApplication::clipboard()->setText(QStringLiteral("own 2018000125"));
    ASSERT_TRUE(changesReach(1));
    EXPECT_EQ(changes[0].offered, u"own 2018000125");
    EXPECT_LT(timer.elapsed(), 1000) << "ms: the read must not wait for ourselves";
    EXPECT_EQ(wlPaste(), QStringLiteral("own 2018000125")) << "what Wayland programs paste";

    // a Wayland program's copy after ours is that program's text
    wlCopy({QStringLiteral("wayland 2018000126")});
    ASSERT_TRUE(changesReach(2));
    EXPECT_EQ(changes[1].offered, u"wayland 2018000126");
}

// What a change handler reads, for the kinds of offer a Wayland program may make: our own
// owner offers the given types, wl-copy (given input) offers what it makes of its --type.
TEST_F(WaylandClipboardTest, OfferedTextOfEachKindOfOffer)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(image.save(png));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = file.readAll();

    const struct {
        const char *kind;
        QStringList arguments;
        std::optional<QByteArray> wlCopyInput;
        std::optional<std::u16string> expected;
    } cases[] = {
        {"UTF-8 text only",
         {"--text", "čísla 2018000123", "--type", "text/plain;charset=utf-8"},
         {},
         u"čísla 2018000123"},
        {"plain text only", {"--text", "čísla 2018000124", "--type", "text/plain"}, {}, u"čísla 2018000124"},
        {"X11 names only",
         {"--text", "čísla 2018000125", "--type", "TEXT", "--type", "UTF8_STRING"},
         {},
         u"čísla 2018000125"},
        {"empty text", {"--text", "", "--type", "text/plain;charset=utf-8"}, {}, u""},
        {"HTML only", {"--text", "<b>1</b>", "--type", "text/html"}, {}, std::nullopt},
        {"Latin-1 text", {"--text", "café 123", "--latin1", "--type", "STRING"}, {}, u"café 123"},
        {"a picture (wl-copy)", {"--type", "image/png"}, pngBytes, std::nullopt},
    };
    monitor->enable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::size_t before = changes.size();
        if (c.wlCopyInput) {
            Companion &copy = wlCopy(c.arguments);
            copy.write(*c.wlCopyInput);
            copy.closeInput();
        } else {
            ASSERT_TRUE(own(c.arguments));
        }
        ASSERT_TRUE(changesReach(before + 1));
        const Change &change = changes[before];
        EXPECT_EQ(change.offered, c.expected);
        EXPECT_EQ(change.offered.has_value(), change.hasText);
    }
}

TEST_F(WaylandClipboardTest, EnableAndDisableAreIdempotentAndDisabledHearsNothing)
{
    EXPECT_FALSE(monitor->enabled());
    monitor->enable();
    monitor->enable();
    EXPECT_TRUE(monitor->enabled());
    ASSERT_TRUE(own({QStringLiteral("--text"), QStringLiteral("first")}));
    ASSERT_TRUE(changesReach(1));
    settle(400);
    EXPECT_EQ(changes.size(), 1u) << "enabled twice must still report each change once";

    monitor->disable();
    monitor->disable();
    EXPECT_FALSE(monitor->enabled());
    ASSERT_TRUE(own({QStringLiteral("--text"), QStringLiteral("second")}));
    settle(600);
    EXPECT_EQ(changes.size(), 1u);

    monitor->enable();
    ASSERT_TRUE(own({QStringLiteral("--text"), QStringLiteral("third")}));
    ASSERT_TRUE(changesReach(2));
    EXPECT_EQ(changes[1].text, u"third");
}

// Text on the clipboard before the start must never be resolved, whoever offers it; the emptying
// itself is no change.
TEST_F(WaylandClipboardTest, EmptyingRemovesTextOfAnyOwnerAndIsNoChange)
{
    QRasterWindow window;
    const struct {
        const char *owner;
        std::function<void()> put;
    } cases[] = {
        {"a Wayland program",
         [this] {
             ASSERT_TRUE(own({QStringLiteral("--text"), QStringLiteral("2018000123")}));
         }},
        {"an X11 program", [this] { ASSERT_TRUE(x11Copy(QStringLiteral("2018000124"))); }},
        {"this program",
         [&window] {
             window.resize(200, 100);
             window.show();
             window.requestActivate();
             ASSERT_TRUE(waitFor([&] { return window.isActive(); }));
             QGuiApplication::clipboard()->setText(QStringLiteral("2018000125"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.owner);
        // a monitor started with the text already there, as the program starts
        monitor.reset();
        c.put();
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(waitFor([] { return !wlPaste().isEmpty(); })) << "the copy never reached the compositor";
        monitor = WaylandClipboardMonitor::connect();
        ASSERT_TRUE(monitor);
        monitor->onChange = [this] { changes.push_back({monitor->hasText(), monitor->text(), {}}); };
        monitor->enable();
        ASSERT_TRUE(monitor->hasText());

        const std::size_t atEmpty = changes.size();
        ASSERT_NO_THROW(monitor->empty());
        EXPECT_FALSE(monitor->hasText());
        EXPECT_TRUE(monitor->text().empty());
        EXPECT_TRUE(wlPaste().isEmpty()) << "what Wayland programs paste after it";
        settle(600);
        EXPECT_EQ(changes.size(), atEmpty) << "the emptying itself is no change";
    }
    EXPECT_NO_THROW(monitor->empty()) << "emptying an empty clipboard";
    settle(300);
    EXPECT_TRUE(changes.empty());
}

TEST_F(WaylandClipboardTest, TextsUpToOneMebibyteAreReadExactlyLargerOnesAreNot)
{
    const struct {
        const char *offer;
        qint64 bytes;
        bool read;
        // whether the owner sees the reader go before the end of its text; a text just over the
        // limit may be in the pipe whole by then
        bool abandoned;
    } cases[] = {
        {"just under", kMiB - 1, true, false},
        {"the limit itself", kMiB, true, false},
        {"just over", kMiB + 1, false, false},
        {"64 MiB", 64 * kMiB, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offer);
        Companion *owner = own({QStringLiteral("--bytes"), QString::number(c.bytes)});
        ASSERT_TRUE(owner);
        QElapsedTimer timer;
        timer.start();
        const std::optional<std::u16string> offered = monitor->offeredText();
        const qint64 took = timer.elapsed();
        std::printf("%s: %lld ms\n", c.offer, took);
        if (c.read) {
            ASSERT_TRUE(offered.has_value());
            EXPECT_TRUE(*offered == expectedText(c.bytes)) << "the text arrived changed";
            EXPECT_EQ(owner->nextLine(3000), QStringLiteral("done %1").arg(c.bytes));
        } else {
            EXPECT_FALSE(offered.has_value()) << offered->size() << " units read";
            EXPECT_LT(took, 500) << "ms to drop it";
            // the reader goes once the limit is passed, not at the end of the owner's text
            const QStringList words = owner->nextLine(3000).split(QLatin1Char(' '));
            ASSERT_EQ(words.size(), 2);
            if (c.abandoned) {
                EXPECT_EQ(words[0], QLatin1String("abandoned"));
            }
            EXPECT_LE(words[1].toLongLong(), kMiB + 256 * 1024) << "bytes the owner sent";
        }
        owners.clear();
    }
}

// An owner that never writes holds the program for the read's bound (1.5 s) and no more; the
// change handler's read meanwhile leaves the event loop still only for that bound, and the next
// owner is read as usual.
TEST_F(WaylandClipboardTest, AnOwnerThatNeverWritesCostsTheBoundAndNoMore)
{
    ASSERT_TRUE(own({QStringLiteral("--mute"), QStringLiteral("--text"), QStringLiteral("2018000123")}));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(monitor->offeredText().has_value());
    const qint64 took = timer.elapsed();
    std::printf("an owner that never writes: %lld ms\n", took);
    EXPECT_GE(took, 1400);
    EXPECT_LE(took, 2500);

    ASSERT_TRUE(own({QStringLiteral("--text"), QStringLiteral("2018000124")}));
    timer.restart();
    EXPECT_EQ(monitor->offeredText(), u"2018000124");
    EXPECT_LT(timer.elapsed(), 500);
}

}   // namespace
