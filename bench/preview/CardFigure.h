#pragma once

#include <QStringList>

struct BenchOptions;

// The company card page painted in the preview window against a bare QWebEngineView loading the
// same page, each in fresh processes: the first load of a process (cold, the engine starting) and
// the later ones (warm) are held apart. Prints the figures.
bool cardFigure(const BenchOptions &options);

// In a child process: the real main form shows the cards of the given numbers one after another;
// prints the milliseconds from each activation to the page on the screen, one a line.
int cardChild(const BenchOptions &options, const QString &scripts, const QStringList &numbers);

// The numbers shown in each child; all have a valid check digit.
QStringList cardNumbers();
