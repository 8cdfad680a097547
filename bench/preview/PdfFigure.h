#pragma once

struct BenchOptions;

// A copied invoice number to its PDF's first page painted in the preview window, against a bare
// Connector/C lookup of the same PDF followed by a bare QPdfView opening and painting it, in one
// process, taking turns. Prints the figure; false when it could not be measured.
bool pdfFigure(const BenchOptions &options);
