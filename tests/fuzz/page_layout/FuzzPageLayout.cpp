// Page sizes as a hostile file may hold them, with any zoom and viewport: the layout never
// overflows (the fuzz build runs with the undefined-behaviour sanitizer), keeps the pages in
// order within the document, the image cap always holds, and the pages found in a view area are
// those that meet it.
#include "FuzzCheck.h"
#include "ui/viewer/PdfPageLayout.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Reader {
public:
    Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    template <typename T>
    T take()
    {
        T value{};
        const size_t n = std::min(sizeof(T), size_ - pos_);
        std::memcpy(&value, data_ + pos_, n);
        pos_ += n;
        return value;
    }
    bool more() const { return pos_ < size_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in(data, size);
    PdfPageLayout::Input layoutIn;
    layoutIn.zoom = PdfPageLayout::Zoom(in.take<uint8_t>() % 3);
    layoutIn.zoomFactor = in.take<double>();
    layoutIn.pixelsPerPoint = std::abs(in.take<float>());
    layoutIn.viewport = QSize(in.take<uint16_t>(), in.take<uint16_t>());
    layoutIn.margins =
        QMargins(in.take<uint8_t>(), in.take<uint8_t>(), in.take<uint8_t>(), in.take<uint8_t>());
    layoutIn.spacing = in.take<uint8_t>();
    // A few pages of their own sizes, then many of the last size: a long document is cheap to ask for.
    const int repeat = in.take<uint16_t>();
    while (in.more() && layoutIn.pagePoints.size() < 64)
        layoutIn.pagePoints << QSizeF(in.take<double>(), in.take<double>());
    if (!layoutIn.pagePoints.isEmpty())
        for (int i = 0; i < repeat; ++i)
            layoutIn.pagePoints << layoutIn.pagePoints.last();

    const PdfPageLayout placed = PdfPageLayout::place(layoutIn);
    CHECK(placed.pages.size() == layoutIn.pagePoints.size());
    CHECK(placed.documentSize.width() >= 0 && placed.documentSize.height() >= 0);
    int lastTop = INT_MIN;
    for (const QRect &page : placed.pages) {
        CHECK(page.width() >= 0 && page.height() >= 0);
        CHECK(page.top() >= lastTop);
        CHECK(qint64(page.top()) + page.height() <= qint64(INT_MAX));
        lastTop = page.top();

        for (const qint64 cap : {qint64(1), qint64(5'120'000), qint64(64'000'000)}) {
            const QSize image = PdfPageLayout::imageWithin(page.size(), cap);
            if (page.size().isEmpty()) {
                CHECK(image == page.size());
                continue;
            }
            CHECK(image.width() >= 1 && image.height() >= 1);
            CHECK(image.width() <= page.width() && image.height() <= page.height());
            CHECK(qint64(image.width()) * image.height() <= std::max(cap, qint64(1)));
        }
    }

    // The pages a view area meets, found by bisection: exactly those a pass over all finds.
    const QRect area(in.take<int16_t>(), in.take<int32_t>(), in.take<uint16_t>(), in.take<uint16_t>());
    const auto [first, last] = placed.pagesMeeting(area);
    CHECK(0 <= first && first <= last && last <= placed.pages.size());
    for (int i = 0; i < placed.pages.size(); ++i)
        if (placed.pages[i].intersects(area))
            CHECK(first <= i && i < last);
    CHECK(first == last || (placed.pages[first].intersects(area) && placed.pages[last - 1].intersects(area)));
    return 0;
}
