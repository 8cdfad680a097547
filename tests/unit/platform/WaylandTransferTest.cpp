// The Wayland clipboard reader's own rules: which MIME type it asks for, and the reading of the
// owner's pipe against the size limit and the deadline, over real pipes.
#include "platform/wayland/PipeTransfer.h"
#include "platform/wayland/TextMimeType.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Kind = TextTarget::Kind;
using namespace std::chrono_literals;

TEST(WaylandTransfer, TheMimeTypeAskedForIsTheBestTextOffered)
{
    const struct {
        std::vector<std::string> offered;
        std::optional<std::string> expected;
    } cases[] = {
        // GTK 3
        {{"text/plain;charset=utf-8", "UTF8_STRING", "TEXT", "STRING", "text/plain", "COMPOUND_TEXT"},
         "text/plain;charset=utf-8"},
        // Qt, Firefox: the plain type first
        {{"text/html", "text/plain", "text/plain;charset=utf-8"}, "text/plain;charset=utf-8"},
        // another spelling: asked for as the owner spelled it
        {{"text/plain", "text/plain; charset=UTF-8"}, "text/plain; charset=UTF-8"},
        {{"text/plain;charset=\"utf-8\""}, "text/plain;charset=\"utf-8\""},
        {{"STRING", "UTF8_STRING"}, "UTF8_STRING"},
        {{"STRING", "TEXT", "text/plain"}, "text/plain"},
        {{"STRING", "TEXT"}, "TEXT"},
        {{"STRING"}, "STRING"},
        // a file manager's copy: its list, read as QClipboard reads it on X11
        {{"x-special/gnome-copied-files", "text/uri-list"}, "text/uri-list"},
        // no text
        {{"text/plain;charset=iso-8859-1", "text/html", "image/png"}, std::nullopt},
        {{"string", "utf8_string"}, std::nullopt},   // X11 names keep their case
        {{}, std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<TextMimeType::Choice> choice = TextMimeType::choose(c.offered);
        EXPECT_EQ(choice ? std::optional<std::string>(choice->mimeType) : std::nullopt, c.expected)
            << "offered " << c.offered.size() << " types, the first "
            << (c.offered.empty() ? "" : c.offered[0]);
    }
}

TEST(WaylandTransfer, EachMimeTypeIsDecodedAsItsX11Counterpart)
{
    EXPECT_EQ(TextMimeType::kindOf("text/plain;charset=utf-8"), Kind::PlainUtf8);
    EXPECT_EQ(TextMimeType::kindOf("TEXT/PLAIN;CHARSET=UTF8"), Kind::PlainUtf8);
    EXPECT_EQ(TextMimeType::kindOf("text/plain"), Kind::Plain);
    EXPECT_EQ(TextMimeType::kindOf("UTF8_STRING"), Kind::Utf8String);
    EXPECT_EQ(TextMimeType::kindOf("TEXT"), Kind::Text);
    EXPECT_EQ(TextMimeType::kindOf("STRING"), Kind::String);
    EXPECT_EQ(TextMimeType::kindOf("text/uri-list"), Kind::UriList);
    EXPECT_EQ(TextMimeType::kindOf("text/plain;format=flowed"), std::nullopt);
    EXPECT_EQ(TextMimeType::kindOf("text/plainx"), std::nullopt);
}

// A pipe whose write end a thread of ours holds, as the owner of an offer would.
class Writer {
public:
    Writer() { EXPECT_EQ(::pipe(ends_), 0); }
    ~Writer()
    {
        if (thread_.joinable())
            thread_.join();
        closeWriteEnd();
    }
    int readEnd() const { return ends_[0]; }
    // Writes the bytes, then keeps its end open for `hold` (or closes it at once).
    void write(std::string bytes, std::chrono::milliseconds hold = 0ms)
    {
        thread_ = std::thread([this, bytes = std::move(bytes), hold] {
            std::size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n = ::write(ends_[1], bytes.data() + sent, bytes.size() - sent);
                if (n <= 0)
                    break;   // the reader went away: EPIPE
                sent += std::size_t(n);
            }
            sent_ = sent;
            std::this_thread::sleep_for(hold);
            closeWriteEnd();
        });
    }
    std::size_t sent()
    {
        thread_.join();
        return sent_;
    }

private:
    void closeWriteEnd()
    {
        if (ends_[1] >= 0)
            ::close(ends_[1]);
        ends_[1] = -1;
    }
    int ends_[2] = {-1, -1};
    std::thread thread_;
    std::size_t sent_ = 0;
};

TEST(WaylandTransfer, APipeIsReadToItsEndUpToTheLimit)
{
    std::signal(SIGPIPE, SIG_IGN);
    constexpr std::uint64_t limit = 300 * 1000;   // several pipe buffers
    const struct {
        std::size_t bytes;
        PipeTransfer::Outcome outcome;
    } cases[] = {
        {0, PipeTransfer::Outcome::Complete},          {1, PipeTransfer::Outcome::Complete},
        {limit, PipeTransfer::Outcome::Complete},      {limit + 1, PipeTransfer::Outcome::TooLarge},
        {10 * limit, PipeTransfer::Outcome::TooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string text(c.bytes, '\0');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = char('a' + i % 26);
        Writer writer;
        writer.write(text);
        PipeTransfer transfer(PipeTransfer::Clock::now() + 5s, limit);
        const std::optional<QByteArray> bytes = transfer.readAll(writer.readEnd());
        EXPECT_EQ(transfer.outcome(), c.outcome);
        if (c.outcome == PipeTransfer::Outcome::Complete) {
            ASSERT_TRUE(bytes);
            EXPECT_TRUE(bytes->toStdString() == text);
        } else {
            EXPECT_FALSE(bytes);
            // given up at the limit: the writer's next write fails, well before its end
            EXPECT_LT(writer.sent(), limit + 256 * 1024);
        }
    }
}

TEST(WaylandTransfer, AWriterThatStopsCostsTheDeadlineAndNoMore)
{
    const struct {
        const char *writer;
        std::string bytes;
    } cases[] = {
        {"never writes", ""},
        {"stops half-way", std::string(100 * 1000, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.writer);
        Writer writer;
        writer.write(c.bytes, 1200ms);
        const auto start = PipeTransfer::Clock::now();
        PipeTransfer transfer(start + 300ms);
        EXPECT_FALSE(transfer.readAll(writer.readEnd()));
        const auto took = PipeTransfer::Clock::now() - start;
        EXPECT_EQ(transfer.outcome(), PipeTransfer::Outcome::TimedOut);
        EXPECT_GE(took, 300ms);
        EXPECT_LT(took, 1s);
    }
}

}   // namespace
