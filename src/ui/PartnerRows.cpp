#include "ui/PartnerRows.h"

#include "core/AppError.h"
#include "ui/PartnerFilter.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

char *put(char *out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// The text in UTF-8 to `plain` and upper-cased to `upper` (either may be null), in one pass: a
// list is encoded at every fetch, and Qt's converters cost an object and a call per text. Lone
// surrogates become '?', as in QString::toUtf8().
// Four ASCII bytes upper-cased at once: a byte from 'a' to 'z' loses 0x20. No byte carries into
// the next, as every byte is below 0x80.
std::uint32_t asciiUpper(std::uint32_t bytes)
{
    const std::uint32_t fromA = bytes + 0x1F1F1F1Fu;   // high bit set from 'a' (0x61) on
    const std::uint32_t pastZ = bytes + 0x05050505u;   // high bit set past 'z' (0x7A)
    return bytes - ((fromA & ~pastZ & 0x80808080u) >> 2);
}

void encode(QStringView text, char *&plain, char *&upper)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if constexpr (std::endian::native == std::endian::little) {
            // Most of a name is ASCII: four units at a time while they are.
            while (i + 4 <= size) {
                std::uint64_t units;
                std::memcpy(&units, in + i, sizeof units);
                if (units & 0xFF80FF80FF80FF80u)
                    break;
                const auto bytes = std::uint32_t((units & 0xFF) | ((units >> 8) & 0xFF00) |
                                                 ((units >> 16) & 0xFF0000) | ((units >> 24) & 0xFF000000));
                if (plain) {
                    std::memcpy(plain, &bytes, 4);
                    plain += 4;
                }
                if (upper) {
                    const std::uint32_t upperBytes = asciiUpper(bytes);
                    std::memcpy(upper, &upperBytes, 4);
                    upper += 4;
                }
                i += 4;
            }
            if (i == size)
                break;
        }
        char32_t c = in[i];
        if (c < 0x80) {
            if (plain)
                *plain++ = char(c);
            if (upper)
                *upper++ = char(c - U'a' < 26u ? c - 32 : c);
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 == size || !QChar::isLowSurrogate(in[i + 1]))
                c = U'?';
            else
                c = QChar::surrogateToUcs4(char16_t(c), in[++i]);
        }
        if (plain)
            plain = put(plain, c);
        if (upper)
            upper = put(upper, PartnerFilter::upperOf(c));   // ı becomes I: back to one byte
    }
}

}   // namespace

QByteArray PartnerRows::utf8(QStringView text, bool upperCase)
{
    QByteArray bytes(text.size() * 3, Qt::Uninitialized);
    char *out = bytes.data();
    char *none = nullptr;
    encode(text, upperCase ? none : out, upperCase ? out : none);
    bytes.truncate(out - bytes.constData());
    return bytes;
}

char *PartnerRows::room(QByteArray &buffer, qsizetype size)
{
    const qsizetype used = buffer.size();
    if (used + size > qsizetype(std::numeric_limits<quint32>::max()))
        throw AppError(QStringLiteral("The partner list is too large"));
    buffer.resize(used + size);
    return buffer.data() + used;
}

void PartnerRows::close(QByteArray &buffer, std::vector<quint32> &ends, const char *end)
{
    buffer.resize(end - buffer.constData());
    ends.push_back(quint32(buffer.size()));
}

void PartnerRows::append(QStringView ico, QStringView nazev)
{
    // Three bytes at most for each UTF-16 unit.
    char *icoOut = room(icos_, ico.size() * 3);
    char *none = nullptr;
    encode(ico, icoOut, none);
    close(icos_, icoEnd_, icoOut);
    char *nazevOut = room(nazevs_, nazev.size() * 3);
    char *upperOut = room(uppers_, nazev.size() * 3);
    encode(nazev, nazevOut, upperOut);
    close(nazevs_, nazevEnd_, nazevOut);
    close(uppers_, upperEnd_, upperOut);
}

void PartnerRows::squeeze()
{
    auto roomy = [](qsizetype capacity, qsizetype size) { return capacity - size > size / 8 + 4096; };
    for (QByteArray *buffer : {&icos_, &nazevs_, &uppers_})
        if (roomy(buffer->capacity(), buffer->size()))
            buffer->squeeze();
    for (std::vector<quint32> *ends : {&icoEnd_, &nazevEnd_, &upperEnd_})
        if (roomy(qsizetype(ends->capacity()), qsizetype(ends->size())))
            ends->shrink_to_fit();
}

PartnerRows::Room PartnerRows::room() const
{
    return {icos_.size(), nazevs_.size(), uppers_.size(), nazevEnd_.size()};
}

void PartnerRows::reserve(const Room &room)
{
    // A sixteenth more for a list that grew a little, and for the worst case append() makes room
    // for; squeeze() leaves that much in place.
    auto more = [](auto size) { return size + size / 16 + 1024; };
    icos_.reserve(more(room.icoBytes));
    nazevs_.reserve(more(room.nazevBytes));
    uppers_.reserve(more(room.upperBytes));
    for (std::vector<quint32> *ends : {&icoEnd_, &nazevEnd_, &upperEnd_})
        ends->reserve(more(room.rows));
}

QByteArrayView PartnerRows::view(const QByteArray &buffer, const std::vector<quint32> &ends, int row)
{
    const qsizetype begin = row == 0 ? 0 : qsizetype(ends[std::size_t(row) - 1]);
    return QByteArrayView(buffer.constData() + begin, qsizetype(ends[std::size_t(row)]) - begin);
}

QString PartnerRows::slice(const QByteArray &buffer, const std::vector<quint32> &ends, int row)
{
    if (row < 0 || std::size_t(row) >= ends.size())
        return {};
    return QString::fromUtf8(view(buffer, ends, row));
}

bool PartnerRows::holds(int row, const QByteArray &icoUtf8, const QByteArray &nazevUtf8) const
{
    if (row < 0 || row >= size())
        return false;
    return view(icos_, icoEnd_, row) == icoUtf8 && view(nazevs_, nazevEnd_, row) == nazevUtf8;
}

std::size_t PartnerRows::memoryBytes() const
{
    return std::size_t(icos_.capacity() + nazevs_.capacity() + uppers_.capacity()) +
           sizeof(quint32) * (icoEnd_.capacity() + nazevEnd_.capacity() + upperEnd_.capacity());
}
