#include "ui/PartnerFilter.h"

#include "ui/PartnerRows.h"

#include <QByteArrayMatcher>

namespace PartnerFilter {

QString upper(const QString &text)
{
    return text.toUpper();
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
    // in when it also ends there, and the search goes on at the next row either way.
    const QByteArray needle = upper(phrase).toUtf8();
    const QByteArrayMatcher matcher(needle);
    const QByteArray &haystack = rows.upperBuffer();
    const std::vector<quint32> &ends = rows.upperEnds();
    const qsizetype length = needle.size();
    qsizetype from = 0;
    int row = 0;
    while (row < count) {
        const qsizetype hit = matcher.indexIn(haystack, from);
        if (hit < 0)
            break;
        while (row < count && qsizetype(ends[std::size_t(row)]) <= hit)
            ++row;
        if (row == count)
            break;
        // A later hit beginning in this row would end past it too.
        const qsizetype end = qsizetype(ends[std::size_t(row)]);
        if (hit + length <= end)
            result.push_back(row);
        from = end;
        ++row;
    }
    return result;
}

} // namespace PartnerFilter
