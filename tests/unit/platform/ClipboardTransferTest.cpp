// The clipboard reader's pure rules: which target it asks for, how bytes become text, and the
// size limit of an incremental transfer.
#include "platform/x11/TextTarget.h"
#include "platform/x11/TransferLimit.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using Kind = TextTarget::Kind;

// Atoms 101..106 stand for the names in TextTarget::kNames; STRING is the predefined 31.
constexpr std::uint32_t kUtf8 = 101, kString = 31, kText = 103, kPlainUtf8 = 104, kPlain = 105, kUris = 106;
constexpr std::uint32_t kAtoms[] = {kUtf8, kString, kText, kPlainUtf8, kPlain, kUris};
constexpr std::uint32_t kTargets = 7, kHtml = 8, kPng = 9;

TEST(ClipboardTransfer, TheTargetAskedForIsTheTextQClipboardWouldRead)
{
    const struct {
        std::vector<std::uint32_t> offered;
        std::optional<Kind> expected;
    } cases[] = {
        {{kTargets, kHtml, kPlain, kString, kUtf8}, Kind::Utf8String},
        {{kTargets, kPlainUtf8, kText, kString}, Kind::String},
        {{kTargets, kText, kPlainUtf8}, Kind::Text},
        {{kTargets, kPlain, kPlainUtf8}, Kind::PlainUtf8},
        {{kPlain}, Kind::Plain},
        {{kTargets, kPng, kUris}, Kind::UriList},
        {{kTargets, kHtml, kPng}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextTarget::choose(kAtoms, c.offered), c.expected) << "offered " << c.offered.size();
}

TEST(ClipboardTransfer, BytesBecomeTextInTheTargetsEncoding)
{
    const struct {
        Kind kind;
        QByteArray bytes;
        bool utf8Typed;
        std::u16string expected;
    } cases[] = {
        {Kind::Utf8String, "\xc4\x8d\xc3\xadsla 2018000123", true, u"čísla 2018000123"},
        {Kind::Utf8String, QByteArray("12345679\0", 9), true, u"12345679"},   // a closing zero
        {Kind::String, "caf\xe9 123", false, u"café 123"},
        {Kind::Text, "\xc4\x8d 1", true, u"č 1"},
        {Kind::Text, "caf\xe9", false, u"café"},
        {Kind::PlainUtf8, "\xc5\xbe 7", false, u"ž 7"},
        {Kind::Plain, "\xc5\xbe 7", false, u"ž 7"},
        {Kind::Plain,
         QByteArray("\xff\xfe"
                    "1\0"
                    "2\0",
                    6),
         false, u"12"},   // UTF-16 by its mark
        {Kind::UriList, "file:///tmp/2018000123.pdf\r\n", false, u"file:///tmp/2018000123.pdf"},
        {Kind::UriList, "file:///a%20b.pdf\nfile:///c.pdf\n", false, u"file:///a b.pdf\nfile:///c.pdf\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextTarget::decode(c.kind, c.bytes, c.utf8Typed), c.expected) << c.bytes.toStdString();
}

TEST(ClipboardTransfer, ChunksAreTakenUntilTheTotalWouldPassTheLimit)
{
    const struct {
        std::vector<std::uint64_t> chunks;
        std::size_t taken;   // how many before the first refused
    } cases[] = {
        {{400, 400, 224}, 3},   // ends exactly at the limit
        {{400, 400, 224, 1}, 3},   // one byte over
        {{1025}, 0},   // one chunk over it
        {{0, 1024, 0}, 3},
        {{1, UINT64_MAX}, 1},   // no overflow of the total
    };
    for (const auto &c : cases) {
        TransferLimit limit(1024);
        std::size_t taken = 0;
        while (taken < c.chunks.size() && limit.takeChunk(c.chunks[taken]))
            ++taken;
        EXPECT_EQ(taken, c.taken) << "first chunk " << c.chunks[0];
        EXPECT_LE(limit.total(), 1024u);
    }
    EXPECT_TRUE(TransferLimit().allows(1048576));
    EXPECT_FALSE(TransferLimit().allows(1048577));
}

}   // namespace
