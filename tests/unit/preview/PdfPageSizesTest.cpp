// Page sizes read a slice at a time: what counts before a page is read, what a slice reads, and
// when the layout has to follow.
#include "ui/viewer/PdfPageSizes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(PdfPageSizes, PagesNotReadYetCountAsTheFirstAndAChangeIsReportedOnce)
{
    // A4 portrait, then a landscape page at 3 and the rest A4 again.
    const QSizeF a4(595, 842), landscape(842, 595);
    QList<int> asked;
    PdfPageSizes sizes;
    sizes.reset(6, [&](int page) {
        asked << page;
        return page == 3 ? landscape : a4;
    });
    EXPECT_EQ(asked, QList<int>{0});
    EXPECT_EQ(sizes.points(), QList<QSizeF>(6, a4));
    EXPECT_FALSE(sizes.complete());

    // A slice reads at least one page, even with no time for it; page 3 differs once.
    EXPECT_FALSE(sizes.measureFor(0us));
    EXPECT_EQ(sizes.measured(), 2);
    EXPECT_TRUE(sizes.measureFor(1s));
    EXPECT_TRUE(sizes.complete());
    EXPECT_EQ(asked, (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(sizes.points()[3], landscape);
    EXPECT_FALSE(sizes.measureFor(1s));
    EXPECT_EQ(asked.size(), 6);

    // Another document starts over; an empty one is complete at once and reads nothing.
    sizes.reset(2, [&](int) { return landscape; });
    EXPECT_EQ(sizes.points(), QList<QSizeF>(2, landscape));
    asked.clear();
    sizes.reset(0, [&](int page) {
        asked << page;
        return a4;
    });
    EXPECT_TRUE(sizes.complete());
    EXPECT_TRUE(sizes.points().isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

TEST(PdfPageSizes, ASliceEndsSoonAfterItsTime)
{
    // Pages that take 2 ms each to read: a 20 ms slice reads ten at most (a sleep may
    // take longer), never all thousand.
    PdfPageSizes sizes;
    sizes.reset(1000, [](int) {
        std::this_thread::sleep_for(2ms);
        return QSizeF(595, 842);
    });
    const auto start = std::chrono::steady_clock::now();
    sizes.measureFor(20ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 20ms);
    EXPECT_LT(took, 500ms);
    EXPECT_GE(sizes.measured(), 2);
    EXPECT_LE(sizes.measured(), 12);
}

}   // namespace
