#pragma once

#include <QString>

class QApplication;

// Makes the named compiled-in look the look of every window: base style, palette and style sheet.
// A look is the pair ":/styles/<name>.json" (base style and palette) and ":/styles/<name>.qss".
// When no usable look of that name is compiled in, the error box names it, the application keeps
// its current look and the result is false.
bool applyStyle(QApplication &app, const QString &name = QStringLiteral("Sapphire Kamri"));
