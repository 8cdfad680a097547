#pragma once

struct BenchOptions;

// Resident memory of the running program with a PDF preview open (no card shown yet) against the
// same process idle before: each round starts mirvaklon from a throw-away program folder, lets it
// settle, copies an invoice number and waits for the window. Prints the figure.
bool memoryFigure(const BenchOptions &options);
