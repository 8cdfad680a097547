/*
 * Lists several families in order of preference and sizes the font in pixels, not points,
 * independent of the screen's DPI.
 */
#include "ui/FormFont.h"

#include <QStringList>

QFont formFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                   QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}
