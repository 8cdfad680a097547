/*
 * Checks the Windows-1250 conversion in both directions. Decoding is compared with iconv for each
 * of the 256 byte values, so the expected table is not typed in here by hand. Encoding is then
 * checked against decoding, which makes the first test the ground on which the round trip stands.
 * The last test covers characters the code page cannot hold.
 */
#include "core/Cp1250.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// glibc's own converter as the reference; it refuses the bytes the code page leaves undefined.
char16_t iconvDecode(unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(byte)};
    char out[4] = {};
    char *inp = in, *outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // One byte must give exactly one UTF-16 unit, that is two output bytes; a refused byte becomes
    // U+FFFD, the value decode has to give for it too.
    if (rc == static_cast<size_t>(-1) || sizeof out - outLeft != 2)
        return 0xFFFD;
    // Little-endian output has the low byte first. The casts to unsigned char keep a byte of 0x80
    // or more from being sign-extended over the other half.
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                 (static_cast<unsigned char>(out[1]) << 8));
}

}   // namespace

TEST(Cp1250, EveryByteDecodesAsTheSystemConverterDoes)
{
    for (int b = 0; b < 256; ++b) {
        const QString text = Cp1250::decode(QByteArray(1, static_cast<char>(b)));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), iconvDecode(static_cast<unsigned char>(b))) << "byte " << b;
    }
}

TEST(Cp1250, EveryDefinedByteSurvivesTheRoundTrip)
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        const QString text = Cp1250::decode(one);
        // Undefined bytes share U+FFFD, so the text no longer tells which byte it came from.
        if (text.at(0).unicode() == 0xFFFD)
            continue;
        EXPECT_EQ(Cp1250::encode(text), one) << "byte " << b;
    }
}

TEST(Cp1250, CzechTextAndCharactersWithoutAForm)
{
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy – „ČŘŠŽ“ €");
    EXPECT_EQ(Cp1250::decode(Cp1250::encode(czech)), czech);
    EXPECT_EQ(Cp1250::encode(QStringLiteral("Ж")), QByteArray("?"));
    // A character outside the basic plane is one character, so one "?".
    EXPECT_EQ(Cp1250::encode(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
    EXPECT_EQ(Cp1250::encode(QString()), QByteArray());
}
