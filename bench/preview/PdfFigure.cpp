/*
 * Times the way from an invoice number's copy to its first painted PDF page, for the real main
 * form running in this process and for a bare lookup with a bare view. Two lambdas each measure
 * one side and share the invoice, the window place and a failed flag that stops the loops.
 * Unrecorded rounds come first, then recorded ones in alternating order, then the closing of a
 * preview by itself. An event filter on the application supplies the program's times, so it must
 * be installed before the first copy.
 */
#include "FindChild.h"
#include "PdfFigure.h"

#include "BareLookup.h"
#include "BarePdfView.h"
#include "BenchOptions.h"
#include "ChildProcess.h"
#include "FigureLine.h"
#include "Samples.h"
#include "ScreenProbe.h"

#include "app/TrayApplication.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "ui/PreviewWindow.h"
#include "ui/viewer/ContentViewer.h"

#include <exception>
#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>

using Clock = std::chrono::steady_clock;

namespace {

// Keeps fractions: 1,500,000 ns give 1.5 ms.
double between(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Notes when a preview window is shown and when its first PDF page is painted.
class PaintWatch : public QObject {
public:
    // Holds the latest show, while paintedAt holds the first paint since its last reset.
    std::optional<Clock::time_point> shownAt;
    std::optional<Clock::time_point> paintedAt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // As a filter on the application object this sees the events of all objects in the main
        // thread; the cast picks out preview windows. It returns false so that they still get
        // their events.
        if (event->type() == QEvent::Show)
            if (auto *window = qobject_cast<PreviewWindow *>(watched)) {
                shownAt = Clock::now();
                // Connected at the show, which comes before the window's first paint. A window
                // shown again gets a second connection, and the check below keeps the earliest
                // time when both fire.
                connect(child<ContentViewer>(window, "WebBrowser1"), &ContentViewer::pdfFirstPagePainted,
                        this, [this] {
                            if (!paintedAt)
                                paintedAt = Clock::now();
                        });
            }
        return false;
    }
};

}   // namespace

bool pdfFigure(const BenchOptions &options)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
    {
        // The block closes the file, so the settings are on disk before the form starts up.
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly) || f.write(options.invoiceSettings()) < 0)
            return false;
    }
    QStringList errors;
    ErrorBox::setPresenter([&](const QString &m) { errors << m; });
    const std::string invoice = QString::number(QDate::currentDate().year()).toStdString() + "000123";

    TrayApplication form(createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()),
                         [ini] { return ini; });
    form.startUp();
    PaintWatch watch;
    qApp->installEventFilter(&watch);

    ChildProcess owner;
    // One helper serves all rounds: each line written to it is a number to copy, and each line
    // read back is the time of that copy.
    if (const std::string e = owner.start({options.clipOwner.toStdString()}, {true, true, true});
        !e.empty()) {
        std::fprintf(stderr, "pdf figure: %s\n", e.c_str());
        return false;
    }

    const QRect place = PreviewWindow::placeOn(PreviewWindow::primaryMonitor());
    const std::string bareFile = dir.filePath(QStringLiteral("bare.pdf")).toStdString();
    Samples program, baseline, lookupOnly, programShowToPaint, bareShowToPaint, closing;
    bool failed = false;

    // A null argument runs the same steps but records nothing; the unrecorded rounds and the
    // closing rounds use it.
    auto measureProgram = [&](Samples *into) {
        settle(150);   // each copy finds the program idle
        // Must come before the copy, or the last round's paint would end the wait at once.
        watch.paintedAt.reset();
        owner.writeLine(invoice);
        const bool painted = waitFor([&] { return watch.paintedAt.has_value(); }, 5000);
        // Read in unrecorded rounds too, otherwise the next round would find this copy's time
        // waiting and measure from it.
        const std::optional<std::string> claimed = owner.readLine(1000);
        if (!painted || !claimed) {
            std::fprintf(stderr, "pdf figure: no page painted (%s)\n",
                         errors.join(QStringLiteral("; ")).toUtf8().constData());
            failed = true;
            return;
        }
        if (into) {
            into->add(
                between(Clock::time_point(std::chrono::nanoseconds(std::stoll(*claimed))), *watch.paintedAt));
            programShowToPaint.add(between(*watch.shownAt, *watch.paintedAt));
        }
    };
    auto measureBaseline = [&](Samples *into) {
        settle(150);
        std::optional<Clock::time_point> paintedAt;
        const Clock::time_point began = Clock::now();
        std::string error;
        try {
            BareLookup(options.logon).invoice(options.company.toStdString(), invoice, bareFile);
        } catch (const std::exception &e) {
            // The exception ends here as text, so a failed lookup stops the loops through the flag
            // and the clean-up after them still runs.
            error = e.what();
        }
        const Clock::time_point fetched = Clock::now();
        if (!error.empty()) {
            std::fprintf(stderr, "pdf figure: bare lookup: %s\n", error.c_str());
            failed = true;
            return;
        }
        // The callback writes to the local paintedAt, so the view must be deleted before this
        // lambda returns.
        auto *view = new BarePdfView(QString::fromStdString(bareFile), [&] { paintedAt = Clock::now(); });
        view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // Insets the place by 3 at the left, right and bottom and 44 at the top: 800 by 600
        // becomes 794 by 553.
        view->setGeometry(place.adjusted(3, 44, -3, -3));
        // Taken after the constructor has loaded the document, so that loading counts in the total
        // but not in the show-to-paint time.
        const Clock::time_point shownAt = Clock::now();
        view->show();
        const bool painted = waitFor([&] { return paintedAt.has_value(); }, 5000);
        delete view;
        if (!painted) {
            failed = true;
            return;
        }
        if (into) {
            into->add(between(began, *paintedAt));
            lookupOnly.add(between(began, fetched));
            bareShowToPaint.add(between(shownAt, *paintedAt));
        }
    };

    // Three unrecorded rounds of each side keep first-time costs, such as loading libraries and
    // filling caches, out of the samples.
    for (int i = 0; i < 3 && !failed; ++i) {
        measureProgram(nullptr);
        measureBaseline(nullptr);
    }
    for (int i = 0; i < options.rounds && !failed; ++i) {
        // Even rounds start with the baseline and odd ones with the program, so that neither side
        // always gains from running second.
        if (i % 2) {
            measureProgram(&program);
            measureBaseline(&baseline);
        } else {
            measureBaseline(&baseline);
            measureProgram(&program);
        }
    }
    // Where the program's time goes: the close of the last preview (an accepted number whose
    // switch is off only closes it), apart.
    for (int i = 0; i < options.rounds && !failed; ++i) {
        // A preview has to be open before its close can be timed. If this fails, the value added
        // below is never printed, because the failed check returns first.
        measureProgram(nullptr);
        settle(150);
        const Clock::time_point began = Clock::now();
        form.process(QStringLiteral("87654321"));
        closing.add(between(began, Clock::now()));
    }
    qApp->removeEventFilter(&watch);
    // The presenter refers to the local errors, so it is replaced before that list goes away,
    // after a failed round as well.
    ErrorBox::setPresenter({});
    if (failed)
        return false;
    std::printf("%s\n",
                FigureLine("copy to PDF page painted", "ms", 1).ratioAtMost(program, baseline, 1.3).c_str());
    std::printf(
        "  where it goes (medians): closing the last preview %.1f ms; window shown to page painted %.1f ms,"
        " the bare view %.1f ms; the bare lookup %.1f ms\n",
        closing.median(), programShowToPaint.median(), bareShowToPaint.median(), lookupOnly.median());
    return true;
}
