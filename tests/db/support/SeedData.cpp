/*
 * Builds the values that tests expect in the seeded servers: document numbers made of a year and
 * six fixed digits, PDF texts, and slices of the big blob. Blob bytes are computed from their
 * position, so a test can check them piece by piece.
 */
#include "SeedData.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>

#include <algorithm>

namespace seed {

int currentYear()
{
    return QDate::currentDate().year();
}

namespace {

std::string number(int year, const char *rest)
{
    return std::to_string(year) + rest;
}

}   // namespace

std::string invoiceThisYear()
{
    return number(currentYear(), "000123");
}
std::string invoiceLastYear()
{
    return number(currentYear() - 1, "000123");
}
std::string invoiceNullPdf()
{
    return number(currentYear(), "000200");
}
std::string invoiceEmptyPdf()
{
    return number(currentYear(), "000201");
}
std::string invoiceMediumBlob()
{
    return number(currentYear(), "000300");
}
std::string invoiceBigBlob()
{
    return number(currentYear(), "000500");
}

std::string pdfLabel(const std::string &what, const std::string &number, const Company &company)
{
    return what + " " + number + " - " + company.name;
}

void bigBlobBytes(std::size_t offset, char *out, std::size_t size)
{
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t kHash = 32;
    QByteArray hash;
    std::size_t hashBlock = std::size_t(-1);
    while (size > 0) {
        const std::size_t block = offset / kBlock;
        if (block != hashBlock) {
            hash = QCryptographicHash::hash("blok" + QByteArray::number(qulonglong(block)),
                                            QCryptographicHash::Sha256);
            hashBlock = block;
        }
        const std::size_t inHash = offset % kHash;
        // Copies up to the nearest end of request, hash or block. With offset 4090 and size 10
        // that is 6 bytes from place 26 of block 0's hash, then 4 from the start of block 1's.
        const std::size_t n = std::min({size, kHash - inHash, kBlock - offset % kBlock});
        std::copy_n(hash.constData() + inHash, n, out);
        out += n;
        offset += n;
        size -= n;
    }
}

}   // namespace seed
