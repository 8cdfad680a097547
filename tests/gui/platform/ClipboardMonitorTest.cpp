// The X11 clipboard monitor with xclip as the other program that owns the clipboard.
#include "Display.h"
#include "PlatformHarness.h"
#include "platform/ClipboardMonitor.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <optional>
#include <gtest/gtest.h>

namespace {

struct Change {
    bool hasText;
    std::u16string text;
    std::optional<std::u16string> offered;
};

class ClipboardMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        settle(200);   // notifications left over from an earlier test
        monitor = createClipboardMonitor();
        monitor->onChange = [this] {
            // asked first, as the main form asks: the other reads must agree with it
            std::optional<std::u16string> offered = monitor->offeredText();
            changes.push_back({monitor->hasText(), monitor->text(), std::move(offered)});
        };
    }

    void TearDown() override
    {
        monitor.reset();
        owners.clear();   // killed: they leave the clipboard to nobody
    }

    // xclip in the foreground owns the clipboard until another owner takes it or it is killed.
    Companion &copy(const QByteArray &data, const QString &type = {})
    {
        QStringList args{QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
        if (!type.isEmpty())
            args << QStringLiteral("-t") << type;
        owners.push_back(std::make_unique<Companion>(QStringLiteral("xclip"), args));
        owners.back()->write(data);
        owners.back()->closeInput();
        return *owners.back();
    }
    bool changesReach(std::size_t n)
    {
        return waitFor([&] { return changes.size() >= n; });
    }

    std::unique_ptr<ClipboardMonitor> monitor;
    std::vector<Change> changes;
    std::vector<std::unique_ptr<Companion>> owners;
};

TEST_F(ClipboardMonitorTest, EveryChangeOfOwnerIsReportedWithItsText)
{
    monitor->enable();
    const QByteArray czech = QStringLiteral(" Příliš žluťoučký kůň 2018000123\r\n").toUtf8();
    const std::u16string expected = u" Příliš žluťoučký kůň 2018000123\r\n";

    copy(czech);
    ASSERT_TRUE(changesReach(1));
    EXPECT_TRUE(changes[0].hasText);
    EXPECT_EQ(changes[0].text, expected);   // untrimmed: trimming is the caller's rule
    EXPECT_EQ(changes[0].offered, expected);

    // the same text again is a change too
    Companion &second = copy(czech);
    ASSERT_TRUE(changesReach(2));
    EXPECT_TRUE(changes[1].hasText);
    EXPECT_EQ(changes[1].text, expected);

    // the owner leaves: a change that offers nothing
    second.kill();
    ASSERT_TRUE(changesReach(3));
    EXPECT_FALSE(changes[2].hasText);
    EXPECT_TRUE(changes[2].text.empty());
    EXPECT_FALSE(changes[2].offered.has_value());
}

// What a change handler reads, for the kinds of text an owner may offer.
TEST_F(ClipboardMonitorTest, OfferedTextOfEachKindOfOffer)
{
    const struct {
        const char *kind;
        QByteArray data;
        QString type;
        std::optional<std::u16string> expected;
    } cases[] = {
        {"UTF-8 text", QStringLiteral("čísla 2018000123").toUtf8(), {}, u"čísla 2018000123"},
        {"Latin-1 text", QByteArray("caf\xe9 123"), QStringLiteral("STRING"), u"café 123"},
        {"empty text", QByteArray(), {}, u""},
        {"a file list only", QByteArray("file:///tmp/2018000123.pdf"), QStringLiteral("text/uri-list"),
         u"file:///tmp/2018000123.pdf"},
        {"HTML only", QByteArray("<b>1</b>"), QStringLiteral("text/html"), std::nullopt},
    };
    monitor->enable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::size_t before = changes.size();
        copy(c.data, c.type);
        ASSERT_TRUE(changesReach(before + 1));
        const Change &change = changes[before];
        EXPECT_EQ(change.offered, c.expected);
        EXPECT_EQ(change.offered.has_value(), change.hasText);
        if (change.offered) {
            EXPECT_EQ(*change.offered, change.text);
        }
    }
}

TEST_F(ClipboardMonitorTest, PictureOffersNoText)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(image.save(png));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    monitor->enable();
    copy(file.readAll(), QStringLiteral("image/png"));
    ASSERT_TRUE(changesReach(1));
    EXPECT_FALSE(changes[0].hasText);
    EXPECT_TRUE(changes[0].text.empty());
    EXPECT_FALSE(changes[0].offered.has_value());
    EXPECT_FALSE(monitor->hasText());
}

TEST_F(ClipboardMonitorTest, EnableAndDisableAreIdempotentAndDisabledHearsNothing)
{
    EXPECT_FALSE(monitor->enabled());
    monitor->enable();
    monitor->enable();
    EXPECT_TRUE(monitor->enabled());
    copy("first");
    ASSERT_TRUE(changesReach(1));
    settle(400);
    EXPECT_EQ(changes.size(), 1u) << "enabled twice must still report each change once";

    monitor->disable();
    monitor->disable();
    EXPECT_FALSE(monitor->enabled());
    copy("second");
    settle(600);
    EXPECT_EQ(changes.size(), 1u);

    monitor->enable();
    copy("third");
    ASSERT_TRUE(changesReach(2));
    EXPECT_EQ(changes[1].text, u"third");
}

// Text on the clipboard before the start must never be resolved, whoever offers it.
TEST_F(ClipboardMonitorTest, EmptyingRemovesTextOfAnyOwner)
{
    OwnConnection own;
    const struct {
        const char *owner;
        std::function<void()> put;
    } cases[] = {
        {"another program",
         [this] {
             copy("2018000123");
             ASSERT_TRUE(changesReach(changes.size() + 1));
         }},
        // copied a moment ago: we have not yet read the notification, so our idea of the
        // server's time is older than the owner's claim
        {"another program, not yet heard of",
         [this, &own] {
             copy("2018000124");
             for (int i = 0; i < 500 && own.selectionOwner("CLIPBOARD") == XCB_NONE; ++i)
                 QThread::msleep(10);
             ASSERT_NE(own.selectionOwner("CLIPBOARD"), XCB_NONE);
         }},
        {"this program",
         [this] {
             QGuiApplication::clipboard()->setText(QStringLiteral("2018000125"));
             ASSERT_TRUE(changesReach(changes.size() + 1));
         }},
    };
    monitor->enable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.owner);
        settle(200);
        c.put();
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(monitor->hasText());

        const std::size_t atEmpty = changes.size();
        ASSERT_NO_THROW(monitor->empty());
        EXPECT_EQ(own.selectionOwner("CLIPBOARD"), XCB_NONE);
        EXPECT_FALSE(monitor->hasText());
        EXPECT_TRUE(monitor->text().empty());
        settle(400);
        for (std::size_t i = atEmpty; i < changes.size(); ++i)
            EXPECT_FALSE(changes[i].hasText) << "the emptying itself must offer nothing to resolve";
    }
    EXPECT_NO_THROW(monitor->empty()) << "emptying an empty clipboard";
}

}   // namespace
