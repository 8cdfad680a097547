#pragma once

class QPdfDocument;
class QPrinter;

namespace PdfPrint {

// Highest resolution a page is rendered at for printing: an A4 page at 300 dpi is 35 MB as an
// image, at a printer's 1200 dpi more than half a gigabyte.
constexpr int kMaxDpi = 300;

// Prints the document's pages, or the range the printer was given (fromPage/toPage, counted from
// 1), each at its size on paper (shrunk into the printable area when larger), rendered at the
// printer's resolution but at most kMaxDpi. False when the printer could not be used.
bool print(QPdfDocument &document, QPrinter &printer);

}   // namespace PdfPrint
