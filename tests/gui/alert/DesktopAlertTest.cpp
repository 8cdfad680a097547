// The desktop alert as the X server, the window manager and the user see it.
#include "Display.h"
#include "Session.h"
#include "XProbe.h"

#include "resources/AppIcon.h"
#include "ui/DesktopAlert.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// One look at the alert's window on the server.
struct Sample {
    // Milliseconds since the latest show() started the fixture's clock, not since the watch() that
    // took the sample.
    qint64 ms;
    double opacity;
    bool viewable;
};

// Gives each test a fresh alert and a separate server connection to look at it. The tests compare
// what the server reports with what the alert says of itself, so a change that only looks right
// inside Qt still fails here.
class Alert : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        probe = std::make_unique<XProbe>();
        alert = std::make_unique<DesktopAlert>(alertPicture());
        alert->onMessageClick = [this] { ++messageClicks; };
        pointerAway();
    }
    void TearDown() override
    {
        // The alert goes first, then its pending events are worked off, so that nothing of this
        // window is left over for the next test. reset() on an empty pointer does nothing, which
        // matters if SetUp stopped early.
        alert.reset();
        QCoreApplication::processEvents();
    }

    // The pointer far from the corner, over nothing of ours.
    void pointerAway() { ASSERT_TRUE(xdotool({"mousemove", "200", "500"})); }
    // The point is in the widget's own coordinates. A null point stands for the centre, so (0, 0)
    // itself cannot be aimed at. The return type has to stay void, since ASSERT_TRUE needs that.
    void pointerOn(QWidget *w, QPoint at = {})
    {
        const QPoint p = w->mapToGlobal(at.isNull() ? w->rect().center() : at);
        ASSERT_TRUE(xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}));
    }
    void clickOn(QWidget *w, QPoint at = {})
    {
        pointerOn(w, at);
        ASSERT_TRUE(xdotool({"click", "1"}));
    }

    // Asked anew at each use, because Qt may give a widget another native window. winId() also
    // creates the window if there is none yet.
    xcb_window_t window() const { return xcb_window_t(alert->winId()); }
    // The compositor reads the opacity from the top-level window, the frame the window manager
    // made around ours (it copies the property there).
    double shownOpacity() const { return probe->opacity(probe->frameOf(window())); }

    // Starts a showing and the clock that the samples are stamped with. A second call restarts the
    // clock, so later times count from the newest showing.
    void show(const QString &message = QStringLiteral("Náhled faktury 2024000999 nebyl nalezen!"))
    {
        alert->setMessageText(message);
        alert->showAlert();
        clock.start();
        ASSERT_TRUE(waitFor([&] { return probe->viewable(window()); })) << "the alert never appeared";
    }

    // Samples the window on the server until the condition holds or ms have passed.
    std::vector<Sample> watch(
        int ms, const std::function<bool()> &until = [] { return false; })
    {
        std::vector<Sample> samples;
        // The result is dropped on purpose: running out of time is a normal end here, and the
        // callers judge by the last sample.
        waitFor(
            [&] {
                samples.push_back({clock.elapsed(), shownOpacity(), probe->viewable(window())});
                return until();
            },
            ms);
        return samples;
    }

    // Opacities of the samples in [from, to), measured on the fixture's clock. With 0 and 300, a
    // sample at 299 ms counts and one at 300 ms does not. Samples of a window that is not viewable
    // are left out, so they cannot pass for part of a fade.
    static std::vector<double> between(const std::vector<Sample> &samples, qint64 from, qint64 to)
    {
        std::vector<double> values;
        for (const Sample &s : samples)
            if (s.ms >= from && s.ms < to && s.viewable)
                values.push_back(s.opacity);
        return values;
    }
    // Tells a real fade from a jump. A window that goes straight from 0 to 1 gives no such value,
    // while a gradual change gives several.
    static bool partlyOpaque(double v) { return v > 0.02 && v < 0.98; }

    std::unique_ptr<XProbe> probe;
    std::unique_ptr<DesktopAlert> alert;
    QElapsedTimer clock;
    int messageClicks = 0;
};

TEST_F(Alert, ShowsInTheWorkAreasCornerOnTopWithoutTakingTheFocus)
{
    ForeignWindow other(QStringLiteral("jine okno"), 100, 300);
    ASSERT_NE(other.window(), 0u);
    // The other window must be active before the focus is read, or the later comparison would rest
    // on a passing state.
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == other.window(); }));
    const xcb_window_t focusBefore = probe->inputFocus();

    show();
    settle(500);
    // The window manager's work area, not the toolkit's idea of it (the tray panel takes a strip).
    const QRect area = probe->workArea();
    ASSERT_TRUE(area.isValid());
    // QRect::right() is the last column inside, hence the + 1. In an area 1280 wide from x = 0,
    // right() is 1279, so the alert starts at 1280 - 329 = 951 and ends on column 1279.
    EXPECT_EQ(probe->geometry(window()), QRect(area.right() + 1 - 329, area.bottom() + 1 - 100, 329, 100));
    EXPECT_EQ(probe->geometry(probe->frameOf(window())).size(), QSize(329, 100)) << "no frame around it";

    // Three separate views of the focus: the window manager's active window, the server's input
    // focus and Qt's own idea. The alert must have changed none of them.
    EXPECT_EQ(probe->activeWindow(), other.window());
    EXPECT_EQ(probe->inputFocus(), focusBefore);
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);

    const QStringList state = probe->atomNames(window(), "_NET_WM_STATE");
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.join(' ').toStdString();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.join(' ').toStdString();
    // For a person to look at.
    runProgram("import",
               {"-window", "root", "-crop",
                QStringLiteral("329x100+%1+%2").arg(area.right() + 1 - 329).arg(area.bottom() + 1 - 100),
                QStringLiteral(MV_BINARY_DIR "/alert.png")},
               kOnTheDesktop);
    // No owner window.
    EXPECT_TRUE(probe->values(window(), "WM_TRANSIENT_FOR").empty() ||
                probe->values(window(), "WM_TRANSIENT_FOR").front() == probe->root());

    EXPECT_EQ(alert->headerLabel()->text(), "TarVel náhledy");
    EXPECT_TRUE(alert->headerLabel()->font().bold());
    EXPECT_EQ(alert->headerLabel()->font().pixelSize(), 12);
    EXPECT_EQ(alert->messageLabel()->font().pixelSize(), 15);
    EXPECT_FALSE(alert->messageLabel()->font().bold());
    EXPECT_EQ(alert->pictureLabel()->pixmap().size(), QSize(48, 48));
    // right() is the last column of the picture, so a strict "less than" already rules out an
    // overlap.
    EXPECT_LT(alert->pictureLabel()->geometry().right(), alert->messageLabel()->geometry().left())
        << "the picture is at the left";
    EXPECT_GT(alert->closeButton()->geometry().left(), alert->headerLabel()->geometry().left())
        << "the close button is at the top right";
}

TEST_F(Alert, MessageWrapsAtWordsAndEndsInAnEllipsisWhenItDoesNotFit)
{
    struct Case {
        QString message;
        bool fits;
    };
    // The first two must come through whole. The third has plenty of blanks but is too long. The
    // last has no blank at all, so there is no word boundary to break at.
    const std::vector<Case> cases{
        {QStringLiteral("Náhled faktury 2024000999 nebyl nalezen!"), true},
        {QStringLiteral("Náhled objednávky 1100000777 nebyl nalezen!"), true},
        {QStringLiteral("Velmi dlouhá zpráva ").repeated(8), false},
        {QStringLiteral("x").repeated(200), false},
    };
    // The alert is never shown in this test, so the label's size and the broken text must be in
    // place once setMessageText() returns. The line breaks are real '\n' characters in the label's
    // text.
    QLabel *label = alert->messageLabel();
    const QFontMetrics metrics(label->font());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        alert->setMessageText(c.message);
        const QStringList lines = label->text().split('\n');
        EXPECT_LE(lines.size() * metrics.lineSpacing(), label->height());
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
        if (c.fits) {
            // Joining with one blank gives the message back only if each break took the place of
            // exactly one blank. A break inside a word would add a blank here.
            EXPECT_EQ(lines.join(' '), c.message) << "broken only at blanks";
        } else {
            EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
            // The first line must be an unchanged beginning of the message. This also means that
            // the ellipsis cannot stand on the first line.
            EXPECT_TRUE(c.message.startsWith(lines.front()));
        }
    }
}

TEST_F(Alert, FadesInAndOutOnTheServerAndLeavesAfterAboutFourSeconds)
{
    show();
    // Ends as soon as the window is gone. The six seconds only keep a stuck alert from hanging the
    // test.
    const auto samples = watch(6000, [&] { return !probe->viewable(window()); });
    ASSERT_FALSE(samples.back().viewable) << "still on screen after six seconds";
    const qint64 gone = samples.back().ms;
    EXPECT_GE(gone, 3650);
    EXPECT_LE(gone, 4500);

    // Fading in: rising partial opacities during the first quarter second.
    const auto in = between(samples, 0, 300);
    ASSERT_FALSE(in.empty());
    // Shows that sampling began early enough to see the fade from its lower half.
    EXPECT_LT(in.front(), 0.5);
    EXPECT_GE(std::count_if(in.begin(), in.end(), partlyOpaque), 3);
    // Equal neighbours are allowed, since two samples may fall between two steps of the fade.
    EXPECT_TRUE(std::is_sorted(in.begin(), in.end()));
    // Fully visible for the display time (a loaded machine may end the fade-in a little late).
    for (double v : between(samples, 700, 3200))
        ASSERT_EQ(v, 1.0);
    // Fading out: falling partial opacities in the last half second.
    auto out = between(samples, 3300, gone);
    EXPECT_GE(std::count_if(out.begin(), out.end(), partlyOpaque), 3);
    // Read backwards, a falling series is a rising one: 1.0, 0.6, 0.6, 0.2 passes, and any rise on
    // the way fails.
    EXPECT_TRUE(std::is_sorted(out.rbegin(), out.rend()));
    EXPECT_EQ(alert->phase(), DesktopAlert::Phase::Hidden);
    EXPECT_EQ(messageClicks, 0);
}

// Runs on a bare X server of its own (see CMakeLists.txt); skipped in the full session.
TEST_F(Alert, WithoutACompositorShowsAndHidesAtTheFadesMoments)
{
    if (probe->compositorRunning())
        GTEST_SKIP() << "a compositor runs here";
    show();
    const auto samples = watch(6000, [&] { return !probe->viewable(window()); });
    ASSERT_FALSE(samples.back().viewable) << "still on screen after six seconds";
    EXPECT_GE(samples.back().ms, 3650);
    EXPECT_LE(samples.back().ms, 4500);
    // Goes through the samples directly instead of through between(), so the last one, taken when
    // the window was already hidden, must read 1.0 as well.
    for (const Sample &s : samples)
        ASSERT_EQ(s.opacity, 1.0) << "an opacity no one shows, at " << s.ms << " ms";
}

TEST_F(Alert, PointerRestingOnItKeepsItAndLeavingFadesItOut)
{
    show();
    // Long enough for the fade-in to end, and well before the fade-out, so the pointer arrives
    // while the alert is simply waiting.
    settle(1000);
    pointerOn(alert->headerLabel());
    // From about 1000 ms this reaches past 5000 ms, beyond the 4500 ms by which an untouched alert
    // must have gone.
    auto samples = watch(4000);
    for (double v : between(samples, 700, 5000))
        ASSERT_EQ(v, 1.0) << "faded while the pointer rested on it";
    EXPECT_TRUE(samples.back().viewable);
    EXPECT_EQ(alert->phase(), DesktopAlert::Phase::Waiting);

    pointerAway();
    // Taken from the same clock as the samples, so it can serve directly as the lower bound for
    // between().
    const qint64 left = clock.elapsed();
    samples = watch(2000, [&] { return !probe->viewable(window()); });
    ASSERT_FALSE(samples.back().viewable);
    EXPECT_LE(samples.back().ms - left, 900);
    const auto out = between(samples, left, samples.back().ms);
    EXPECT_GE(std::count_if(out.begin(), out.end(), partlyOpaque), 3) << "no fade after leaving";
}

TEST_F(Alert, PointerDuringTheFadeOutRestoresItUntilItLeaves)
{
    show();
    settle(3300);
    // Waits for the opacity itself instead of a fixed moment, so the pointer comes in when the
    // fade is visibly under way.
    ASSERT_TRUE(waitFor([&] { return shownOpacity() < 0.8; }, 1000)) << "the fade-out never began";
    ASSERT_EQ(alert->phase(), DesktopAlert::Phase::FadingOut);
    pointerOn(alert->messageLabel());
    ASSERT_TRUE(waitFor([&] { return shownOpacity() == 1.0; }, 1000)) << "not restored";
    const qint64 restored = clock.elapsed();
    auto samples = watch(1500);
    for (double v : between(samples, restored, restored + 1500))
        ASSERT_EQ(v, 1.0);
    EXPECT_TRUE(probe->viewable(window()));

    pointerAway();
    const qint64 left = clock.elapsed();
    samples = watch(2000, [&] { return !probe->viewable(window()); });
    ASSERT_FALSE(samples.back().viewable);
    const auto out = between(samples, left, samples.back().ms);
    ASSERT_FALSE(out.empty());
    // The pointer came in with the opacity below 0.8. A fade that went on from where it was broken
    // off would start under that value, so a first sample above 0.8 shows a fresh start.
    EXPECT_GT(out.front(), 0.8) << "the fade-out starts anew from full opacity";
    EXPECT_GE(std::count_if(out.begin(), out.end(), partlyOpaque), 3);
    EXPECT_EQ(messageClicks, 0);
}

TEST_F(Alert, ANewShowingReplacesTheVisibleOneAtTheSamePlace)
{
    show(QStringLiteral("Náhled faktury 2024000998 nebyl nalezen!"));
    settle(1500);
    const QRect first = probe->geometry(window());
    // Restarts the clock too, so the times below count from the second showing.
    show(QStringLiteral("Náhled objednávky 1100000777 nebyl nalezen!"));
    // The first showing ended at once: the new one fades in from nothing.
    const auto samples = watch(300);
    const auto start = between(samples, 0, 150);
    ASSERT_FALSE(start.empty());
    // Takes the lowest value instead of the first, which leaves room for an early sample that
    // still reads the first showing's opacity.
    EXPECT_LT(*std::min_element(start.begin(), start.end()), 0.5);
    const auto in = between(samples, 0, 300);
    EXPECT_GE(std::count_if(in.begin(), in.end(), partlyOpaque), 3);
    EXPECT_EQ(probe->geometry(window()), first);
    EXPECT_EQ(probe->viewableNamed(QStringLiteral("TarVel náhledy")).size(), 1u) << "two alerts on screen";
    EXPECT_TRUE(probe->atomNames(window(), "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(alert->messageLabel()->text().split('\n').join(' '),
              "Náhled objednávky 1100000777 nebyl nalezen!");
    // Its life began anew: the first showing would have faded by now.
    settle(2800);
    // At least 1500 + 300 + 2800 = 4600 ms have passed since the first showing, over its limit of
    // 4500. The second is only a little over 3100 ms old and must still be fully opaque.
    EXPECT_TRUE(probe->viewable(window()));
    EXPECT_EQ(shownOpacity(), 1.0);
}

TEST_F(Alert, OnlyAClickOnTheMessageFiresTheEventAndTheCloseButtonClosesAtOnce)
{
    show();
    settle(300);
    // Each click in turn, with the pointer taken away in between.
    struct Click {
        const char *where;
        std::function<void()> click;
        // The running total after this click, not the number it adds. The order of the table
        // therefore matters.
        int clicksAfter;
    };
    const std::vector<Click> clicks{
        {"header", [&] { clickOn(alert->headerLabel()); }, 0},
        {"picture", [&] { clickOn(alert->pictureLabel()); }, 0},
        {"frame below the picture",
         [&] {
             // The alert is 100 pixels high, so y = 95 is in its bottom rows.
             clickOn(alert.get(), {20, 95});
         },
         0},
        {"message",
         [&] {
             // Near the label's corner, while the next case clicks its centre.
             clickOn(alert->messageLabel(), {10, 8});
         },
         1},
        {"message again", [&] { clickOn(alert->messageLabel()); }, 2},
    };
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.where);
        c.click();
        settle(150);
        EXPECT_EQ(messageClicks, c.clicksAfter);
        // None of these clicks may close the alert, not even those that fire the event.
        EXPECT_TRUE(probe->viewable(window()));
    }

    clickOn(alert->closeButton());
    // Starts after xdotool has returned, so the time for moving and clicking does not count
    // towards the limit.
    QElapsedTimer closing;
    closing.start();
    ASSERT_TRUE(waitFor([&] { return !probe->viewable(window()); }, 2000));
    EXPECT_LT(closing.elapsed(), 200) << "closed with a fade";
    EXPECT_EQ(alert->phase(), DesktopAlert::Phase::Hidden);
    EXPECT_EQ(messageClicks, 2);
}

}   // namespace
