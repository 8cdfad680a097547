#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// PDF files for the viewer tests.
namespace TestPdf {

// A4 pages; page n (from 1) carries n thick black bars across its upper half, so a rendering
// tells which page it is.
void writeBars(const QString &path, int pages);
// Pages of three sizes in turn (A4, A4 landscape, A5), each with its bars as above and a block in
// its upper left corner, to `pages` pages.
void writeMixed(const QString &path, int pages);
// A well-formed PDF without a single page.
QByteArray withoutPages();
// Pages of one size in points, the lower half of each black: a hand-made file, since the PDF
// writer keeps to sensible paper.
QByteArray sizedPages(double widthPt, double heightPt, int pages);
// Writes bytes to a file.
void writeFile(const QString &path, const QByteArray &bytes);

// Number of separate dark bands met going down the middle column of the image.
int darkBands(const QImage &image);
// Share of pixels darker than mid grey.
double darkShare(const QImage &image);

}   // namespace TestPdf
