/*
 * Turns file bytes into text plus the encoding found, and text back into bytes of that encoding,
 * so a caller can decode, edit and encode while untouched text keeps its bytes. Detection goes
 * from the most specific test to the least: the UTF-16LE mark, then strict UTF-8 validation, then
 * windows-1250, which takes whatever is left. The encoding found has to be handed back to
 * encode(), since the text alone does not tell where it came from.
 */
#include "IniText.h"

#include "core/Cp1250.h"

#include <QStringDecoder>

namespace IniText {
namespace {

// The undefined windows-1250 bytes (0x81, 0x83, 0x88, 0x90, 0x98) map to U+F700 + byte.
constexpr char16_t kRawByteBase = 0xF700;

bool isUndefinedCp1250(unsigned char b)
{
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

bool isRawByteChar(char16_t c)
{
    // U+F781 stands for byte 0x81, but U+F782 is an ordinary character here, because 0x82 is not
    // among the undefined bytes.
    return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF &&
           isUndefinedCp1250(static_cast<unsigned char>(c - kRawByteBase));
}

QString decodeCp1250(const QByteArray &bytes)
{
    // The loop below uses one index for both bytes and text, so it relies on this call giving
    // exactly one character per byte.
    QString text = Cp1250::decode(bytes);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (isUndefinedCp1250(b))
            text[i] = QChar(static_cast<char16_t>(kRawByteBase + b));
    }
    return text;
}

// Encodes the stretches between raw-byte characters in one piece each and puts the original byte
// in their place: "a", U+F781, "b" becomes "a", 0x81, "b".
QByteArray encodeCp1250(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isRawByteChar(c))
            continue;
        out += Cp1250::encode(text.mid(from, i - from));
        out += static_cast<char>(c - kRawByteBase);
        from = i + 1;
    }
    out += Cp1250::encode(text.mid(from));
    return out;
}

QString decodeUtf8(QByteArrayView bytes)
{
    // QString::fromUtf8 would swallow a leading byte-order mark that belongs to the text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

}   // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // The test against n comes first, so a sequence cut off by the end of the data is invalid and
    // is not read past the end.
    auto cont = [&](qsizetype at, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return at < n && p[at] >= lo && p[at] <= hi;
    };
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!cont(i + 1))
                return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // No overlong forms (E0 needs A0..BF) and no surrogates (ED needs 80..9F).
            const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
            const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
            if (!cont(i + 1, lo, hi) || !cont(i + 2))
                return false;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            // No overlong forms (F0 needs 90..BF) and nothing above U+10FFFF (F4 needs 80..8F).
            const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
            if (!cont(i + 1, lo, hi) || !cont(i + 2) || !cont(i + 3))
                return false;
            i += 4;
        } else {
            // Reached by stray continuation bytes (80..BF), by C0 and C1, which could only begin
            // overlong forms, and by F5 and above.
            return false;
        }
    }
    return true;
}

Decoded decode(const QByteArray &bytes)
{
    // FF and FE never occur in valid UTF-8, so without this test first a UTF-16 file would end up
    // as windows-1250.
    if (bytes.startsWith("\xFF\xFE")) {
        // A final odd byte cannot be a character; it is dropped.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + 2;
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
        return {Encoding::Utf16Le, text};
    }
    // Empty input passes the validation and counts as UTF-8 without a mark.
    if (isValidUtf8(bytes)) {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return {Encoding::Utf8WithBom, decodeUtf8(QByteArrayView(bytes).sliced(3))};
        return {Encoding::Utf8, decodeUtf8(bytes)};
    }
    return {Encoding::Cp1250, decodeCp1250(bytes)};
}

QByteArray encode(Encoding encoding, const QString &text)
{
    switch (encoding) {
    case Encoding::Utf16Le: {
        QByteArray out;
        out.reserve(2 + 2 * text.size());
        out.append("\xFF\xFE", 2);
        for (const QChar c : text) {
            out.append(static_cast<char>(c.unicode() & 0xFF));
            out.append(static_cast<char>(c.unicode() >> 8));
        }
        return out;
    }
    case Encoding::Utf8WithBom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Cp1250: return encodeCp1250(text);
    case Encoding::Utf8: break;
    }
    return text.toUtf8();
}

}   // namespace IniText
