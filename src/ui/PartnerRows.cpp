#include "ui/PartnerRows.h"

#include "core/AppError.h"
#include "ui/PartnerFilter.h"

#include <limits>

void PartnerRows::add(QByteArray &buffer, std::vector<quint32> &ends, const QByteArray &text)
{
    if (buffer.size() + text.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw AppError(QStringLiteral("The partner list is too large"));
    buffer.append(text);
    ends.push_back(quint32(buffer.size()));
}

void PartnerRows::append(const QString &ico, const QString &nazev)
{
    add(icos_, icoEnd_, ico.toUtf8());
    add(nazevs_, nazevEnd_, nazev.toUtf8());
    add(uppers_, upperEnd_, PartnerFilter::upper(nazev).toUtf8());
}

void PartnerRows::squeeze()
{
    icos_.squeeze();
    nazevs_.squeeze();
    uppers_.squeeze();
    icoEnd_.shrink_to_fit();
    nazevEnd_.shrink_to_fit();
    upperEnd_.shrink_to_fit();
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
    return std::size_t(icos_.capacity() + nazevs_.capacity() + uppers_.capacity())
           + sizeof(quint32) * (icoEnd_.capacity() + nazevEnd_.capacity() + upperEnd_.capacity());
}
