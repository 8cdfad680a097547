#include "ui/PartnerFilter.h"

#include "ui/PartnerRows.h"

#include <string_view>

namespace PartnerFilter {

namespace {
std::array<char16_t, kLatinTableEnd> latinUpperTable()
{
    std::array<char16_t, kLatinTableEnd> table{};
    for (char32_t c = 0; c < kLatinTableEnd; ++c) {
        const char32_t u = QChar::toUpper(c);
        table[c] = char16_t(u > 0xFFFF ? c : u);
    }
    return table;
}
}   // namespace

const std::array<char16_t, kLatinTableEnd> kLatinUpper = latinUpperTable();

QString upper(QStringView text)
{
    // QString::toUpper() applies the special full mappings too and is several times slower.
    QString result(text.size(), Qt::Uninitialized);
    const char16_t *in = text.utf16();
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t u = upperOf(QChar::surrogateToUcs4(c, in[i + 1]));
            out[i] = QChar::highSurrogate(u);
            out[++i] = QChar::lowSurrogate(u);
        } else {
            out[i] = char16_t(upperOf(c));   // a lone surrogate stays itself
        }
    }
    return result;
}

bool listed(const QString &nazev, const QString &phrase)
{
    return phrase.isEmpty() || upper(nazev).contains(upper(phrase));
}

std::vector<int> listedRows(const PartnerRows &rows, const QString &phrase)
{
    std::vector<int> result;
    const int count = rows.size();
    if (phrase.isEmpty()) {
        result.resize(std::size_t(count));
        for (int i = 0; i < count; ++i)
            result[std::size_t(i)] = i;
        return result;
    }

    // One search through all upper-cased texts end to end; a hit counts for the row it begins
    // in when it also ends there, and the search goes on at the next row either way. (The
    // library's find looks for the first byte with memchr, which beats Qt's matcher here.)
    const QByteArray needleBytes = PartnerRows::utf8(phrase, true);
    const std::string_view needle(needleBytes.constData(), std::size_t(needleBytes.size()));
    const std::string_view haystack(rows.upperBuffer().constData(), std::size_t(rows.upperBuffer().size()));
    const std::vector<quint32> &ends = rows.upperEnds();
    std::size_t from = 0;
    int row = 0;
    while (row < count) {
        const std::size_t hit = haystack.find(needle, from);
        if (hit == std::string_view::npos)
            break;
        while (row < count && ends[std::size_t(row)] <= hit)
            ++row;
        if (row == count)
            break;
        // A later hit beginning in this row would end past it too.
        const std::size_t end = ends[std::size_t(row)];
        if (hit + needle.size() <= end)
            result.push_back(row);
        from = end;
        ++row;
    }
    return result;
}

}   // namespace PartnerFilter
