/*
 * Tests that IniText recognises a settings file's encoding from its bytes alone and turns the text
 * back into the same bytes. The table of cases feeds one parameterized test, which decodes,
 * compares the encoding and the text, then encodes the result again; the plain tests after it
 * cover the edges of UTF-8 and newly written text. A byte order mark settles the encoding first,
 * then valid UTF-8 counts as UTF-8, and what is left is read as windows-1250.
 */
#include "settings/IniText.h"

#include "RawBytes.h"

#include <gtest/gtest.h>

using IniText::Encoding;

namespace {

struct DetectCase {
    const char *what;
    // The whole file, any byte order mark included, since encode() has to give exactly this back.
    QByteArray bytes;
    Encoding encoding;
    // The text without the leading mark. Only one mark is taken off: EF BB BF EF BB BF 78 gives
    // U+FEFF and x.
    QString text;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it instead of
// dumping the struct's bytes.
std::ostream &operator<<(std::ostream &os, const DetectCase &c)
{
    return os << c.what;
}

class IniTextDetect : public testing::TestWithParam<DetectCase> {};

// The dash takes three bytes in UTF-8 (E2 80 93) and the accented letters two, so both lengths are
// decoded.
const QString kCzech = QStringLiteral("Číslování faktur – ěščřžýáíé ůú ďťň");

}   // namespace

TEST_P(IniTextDetect, PicksTheEncodingAndDecodes)
{
    const DetectCase &c = GetParam();
    const IniText::Decoded d = IniText::decode(c.bytes);
    EXPECT_EQ(d.encoding, c.encoding);
    EXPECT_EQ(d.text, c.text);
    // Whatever was decoded is written back byte for byte.
    EXPECT_EQ(IniText::encode(d.encoding, d.text), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniTextDetect,
    testing::Values(
        DetectCase{"empty", QByteArray(), Encoding::Utf8, QString()},
        DetectCase{"ASCII", "[A]\r\nx=1\r\n", Encoding::Utf8, QStringLiteral("[A]\r\nx=1\r\n")},
        DetectCase{"UTF-8 Czech", kCzech.toUtf8(), Encoding::Utf8, kCzech},
        DetectCase{"UTF-8 with its mark", "\xEF\xBB\xBF" + kCzech.toUtf8(), Encoding::Utf8WithBom, kCzech},
        DetectCase{"UTF-8 mark inside the text stays", "\xEF\xBB\xBF\xEF\xBB\xBFx", Encoding::Utf8WithBom,
                   QStringLiteral("\uFEFFx")},
        DetectCase{"UTF-16LE", utf16le(kCzech), Encoding::Utf16Le, kCzech},
        DetectCase{"UTF-16LE with NUL and a lone surrogate",
                   utf16le(QString(QChar(0)) + QChar(0xD800) + QLatin1Char('a')), Encoding::Utf16Le,
                   QString(QChar(0)) + QChar(0xD800) + QLatin1Char('a')},
        DetectCase{"windows-1250 Czech", bytes({0xC8, 0xED, 's', 'l', 'o', ' ', 0xE8, 0xF8, 0x9A, 0x9E}),
                   Encoding::Cp1250, QStringLiteral("Číslo čřšž")},
        DetectCase{"UTF-16 big endian is no UTF-16 here", bytes({0xFE, 0xFF, 0x00, 'a'}), Encoding::Cp1250,
                   QStringLiteral("ţ˙") + QChar(0) + QLatin1Char('a')},
        DetectCase{"overlong form is no UTF-8", bytes({'a', 0xC0, 0x80}), Encoding::Cp1250,
                   QStringLiteral("aŔ€")},
        DetectCase{"three-byte overlong is no UTF-8", bytes({0xE0, 0x80, 0xAF}), Encoding::Cp1250,
                   QStringLiteral("ŕ€Ż")},
        DetectCase{"encoded surrogate is no UTF-8", bytes({0xED, 0xA0, 0x80}), Encoding::Cp1250,
                   QString::fromUtf16(u"\u00ED\u00A0\u20AC")},
        DetectCase{"above U+10FFFF is no UTF-8", bytes({0xF4, 0x90, 0x80, 0x80}), Encoding::Cp1250,
                   QString::fromUtf16(u"\u00F4\uF790\u20AC\u20AC")},
        DetectCase{"cut sequence is no UTF-8", bytes({'x', 0xC5}), Encoding::Cp1250, QStringLiteral("xĹ")},
        DetectCase{"undefined windows-1250 bytes survive", bytes({0x81, 0x83, 0x88, 0x90, 0x98, 0xE1}),
                   Encoding::Cp1250, QString::fromUtf16(u"\uF781\uF783\uF788\uF790\uF798\u00E1")}));

TEST(IniTextDetect, LongestValidSequencesAreUtf8)
{
    // U+0080, U+07FF, U+0800, U+FFFF, U+10000, U+10FFFF: the edges of each length.
    const QByteArray edges = bytes({0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90,
                                    0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF});
    EXPECT_TRUE(IniText::isValidUtf8(edges));
    // Qt's own decoder is the reference for the six characters.
    EXPECT_EQ(IniText::decode(edges).text, QString::fromUtf8(edges));
}

TEST(IniTextEncode, NewTextInEachEncoding)
{
    EXPECT_EQ(IniText::encode(Encoding::Cp1250, QStringLiteral("čř€")), bytes({0xE8, 0xF8, 0x80}));
    // windows-1250 has no Cyrillic: the profile functions write "?" too.
    EXPECT_EQ(IniText::encode(Encoding::Cp1250, QStringLiteral("aЖb")), QByteArray("a?b"));
    // U+0416 goes low byte first, 16 04, after the mark FF FE that encode() adds.
    EXPECT_EQ(IniText::encode(Encoding::Utf16Le, QStringLiteral("Ж")), bytes({0xFF, 0xFE, 0x16, 0x04}));
    // An empty text still gets its mark, so a file of nothing but the mark keeps its encoding.
    EXPECT_EQ(IniText::encode(Encoding::Utf8WithBom, QString()), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(IniText::encode(Encoding::Utf8, QStringLiteral("Ж")), QByteArray("\xD0\x96"));
}
