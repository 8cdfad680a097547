/*
 * Makes PDF documents whose pages can be recognised once rendered, and measures rendered images by
 * their dark pixels. Two writers draw through QPdfWriter straight to a path; two builders assemble
 * the bytes by hand and return them, ready for writeFile. The bars drawn on a page match what
 * darkBands counts, and the half-black pages suit darkShare. The hand-made documents depend on
 * exact byte offsets, so text added to an object must go in before the next offset is taken.
 */
#include "TestPdf.h"

#include <QFile>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace TestPdf {

void writeBars(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point, so the bar sizes below are points.
    writer.setResolution(72);
    QPainter painter(&writer);
    const QRect page = painter.viewport();
    for (int n = 1; n <= pages; ++n) {
        // The painter opens page 1 itself; calling newPage for it as well would put a blank page
        // in front.
        if (n > 1)
            writer.newPage();
        // Bars are 30 high and start 60 apart: page 3 has them at 40, 100 and 160. The white gaps
        // let darkBands count them as three.
        for (int bar = 0; bar < n; ++bar)
            painter.fillRect(QRect(40, 40 + bar * 60, page.width() - 80, 30), Qt::black);
    }
    painter.end();
}

void writeMixed(const QString &path, int pages)
{
    const QPageLayout layouts[] = {
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()),
        QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF()),
    };
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageLayout(layouts[0]);
    QPainter painter(&writer);
    for (int n = 1; n <= pages; ++n) {
        if (n > 1) {
            // A layout takes effect with the next page, so it is set before newPage. Page 4 gives
            // (4 - 1) % 3 = 0 and is upright A4 again.
            writer.setPageLayout(layouts[(n - 1) % 3]);
            writer.newPage();
        }
        const QRect page = painter.viewport();
        // The block ends at x 60, well left of the middle column, so it adds nothing to darkBands;
        // dark blue is still dark enough to count in darkShare.
        painter.fillRect(QRect(10, 10, 50, 25), Qt::darkBlue);
        for (int bar = 0; bar < n; ++bar)
            painter.fillRect(QRect(40, 40 + bar * 30, page.width() - 80, 15), Qt::black);
    }
    painter.end();
}

QByteArray withoutPages()
{
    QByteArray pdf = "%PDF-1.4\n";
    // Cross-reference entries are byte offsets from the start of the file, so the size is noted
    // just before an object is appended. The header is 9 bytes long, which makes this 9.
    const qsizetype catalog = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qsizetype pagesNode = pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    // An entry is exactly 20 bytes, counting the blank before the line end: offset 9 becomes
    // "0000000009 00000 n ".
    pdf += QByteArray::number(catalog).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(pagesNode).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray sizedPages(double widthPt, double heightPt, int pages)
{
    // Objects: 1 the catalog, 2 the page tree, 3 the one content stream (a black bar), then the pages.
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // The default number format keeps six significant digits, so 595.275591 is written as 595.276.
    const QByteArray box = "[0 0 " + QByteArray::number(widthPt) + ' ' + QByteArray::number(heightPt) + ']';
    offsets << pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + i) + " 0 R ";
    offsets << pdf.size();
    pdf +=
        "2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>\nendobj\n";
    // PDF coordinates start at the lower left corner, so a rectangle from 0 0 with half the height
    // blackens the lower half: 421 of 842 points.
    const QByteArray content =
        "0 0 0 rg 0 0 " + QByteArray::number(widthPt) + ' ' + QByteArray::number(heightPt / 2) + " re f\n";
    offsets << pdf.size();
    pdf += "3 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
           "endstream\nendobj\n";
    // Offsets must be added in object number order, because the table below identifies objects by
    // position alone. Page i is object 4 + i, as announced in Kids.
    for (int i = 0; i < pages; ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(4 + i) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox " + box +
               " /Contents 3 0 R >>\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // One more than the offsets, for the free entry 0: two pages make five objects and a table of
    // six.
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // An existing file is replaced. A failed open or a short write throws, so a test does not go
    // on with a truncated document.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

namespace {
// Rendered pages may leave the paper transparent: only opaque dark pixels count.
bool dark(QRgb pixel)
{
    return qAlpha(pixel) >= 128 && qGray(pixel) < 128;
}
}   // namespace

// A band is counted at its first dark pixel, so one that touches the bottom edge counts too. A
// null image has no rows and gives 0.
int darkBands(const QImage &image)
{
    int bands = 0;
    bool inBand = false;
    const int x = image.width() / 2;
    for (int y = 0; y < image.height(); ++y) {
        const bool d = dark(image.pixel(x, y));
        if (d && !inBand)
            ++bands;
        inBand = d;
    }
    return bands;
}

double darkShare(const QImage &image)
{
    // Without this a null image would divide 0 by 0 and return NaN.
    if (image.isNull())
        return 0;
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += dark(image.pixel(x, y));
    return double(count) / (double(image.width()) * image.height());
}

}   // namespace TestPdf
