/*
 * Decides whether an area of the screen shows a colour by grabbing it afresh on each call and
 * comparing a sparse grid of its pixels; the wait repeats that test through waitFor.
 */
#include "ScreenProbe.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>

bool ScreenProbe::showsColour() const
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area_.x(), area_.y(), area_.width(), area_.height())
                            .toImage();
    if (shot.isNull())
        return false;
    int matching = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            matching += std::abs(c.red() - colour_.red()) < 24 &&
                        std::abs(c.green() - colour_.green()) < 24 &&
                        std::abs(c.blue() - colour_.blue()) < 24;
        }
    // Rounded up to match the loops: a 10 by 6 shot is sampled 3 by 2, so 4 of the 6 must match.
    const int total = ((shot.height() + 3) / 4) * ((shot.width() + 3) / 4);
    return matching * 2 > total;
}

bool ScreenProbe::waitForColour(int timeoutMs) const
{
    return waitFor([this] { return showsColour(); }, timeoutMs);
}
