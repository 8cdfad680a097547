// The viewer control on the offscreen platform: PDF files good and bad, zoom, page count,
// printing, and letting go of a file when it navigates away.
#include "EventWait.h"
#include "TestPdf.h"
#include "core/ErrorBox.h"
#include "core/FileHandle.h"
#include "ui/PreviewAddress.h"
#include "ui/viewer/PdfPageView.h"
#include "ui/viewer/PdfPane.h"
#include "ui/viewer/PdfPrint.h"
#include "ui/viewer/ContentViewer.h"
#include "ui/viewer/WebEngineModule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWheelEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <memory>

namespace {

// Whether this process holds the file open.
bool fileIsOpen(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            return true;
    return false;
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        ErrorBox::setPresenter([this](const QString &m) { errors << m; });
        browser.resize(794, 900);
        browser.show();
    }
    void TearDown() override
    {
        ErrorBox::setPresenter({});
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }
    QString address(const QString &name) const { return PreviewAddress::fileAddress(folder, name); }
    QString path(const QString &name) const { return folder + name; }
    // Shows a PDF and waits until its first page is on the screen.
    void showPainted(const QString &name)
    {
        bool painted = false;
        QObject::connect(&browser, &ContentViewer::pdfFirstPagePainted, &browser, [&] { painted = true; });
        browser.navigate(address(name));
        ASSERT_TRUE(waitFor([&] { return painted; })) << browser.message().toStdString();
    }
    PdfPageView *view() const { return browser.pdfPane()->view(); }

    QTemporaryDir dir;
    QString folder;
    QStringList errors;
    ContentViewer browser;
};

TEST_F(Viewer, BrokenPdfShowsAShortMessageInItsPlace)
{
    struct {
        const char *file;
        std::optional<QByteArray> content;   // none: the file is missing
        const char *message;
    } cases[] = {
        {"fa.pdf", std::nullopt, "Soubor fa.pdf nebyl nalezen."},
        {"obj.pdf", QByteArray(), "Soubor obj.pdf je prázdný."},
        {"sml.pdf", QByteArray("this is no PDF at all\n"), "Soubor sml.pdf je poškozený nebo to není PDF."},
        {"cut.pdf", QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Cat"),
         "Soubor cut.pdf je poškozený nebo to není PDF."},
        {"none.pdf", TestPdf::withoutPages(), "Soubor none.pdf neobsahuje žádnou stránku."},
    };
    for (const auto &c : cases) {
        if (c.content)
            TestPdf::writeFile(path(QString::fromUtf8(c.file)), *c.content);
        browser.navigate(address(QString::fromUtf8(c.file)));
        EXPECT_EQ(browser.shown(), ContentViewer::Shown::Pdf) << c.file;
        ASSERT_TRUE(waitFor([&] { return !browser.pdfPane()->loading(); })) << c.file;
        EXPECT_EQ(browser.message(), QString::fromUtf8(c.message)) << c.file;
        EXPECT_FALSE(view()->isVisible()) << c.file;
        EXPECT_EQ(browser.pdfPane()->document(), nullptr) << c.file;
        EXPECT_FALSE(fileIsOpen(path(QString::fromUtf8(c.file)))) << c.file;
        QCoreApplication::processEvents();
    }

    // A good file after a bad one is shown as usual.
    TestPdf::writeBars(path(QStringLiteral("fa.pdf")), 1);
    showPainted(QStringLiteral("fa.pdf"));
    EXPECT_TRUE(browser.message().isEmpty());
    EXPECT_TRUE(view()->isVisible());
}

TEST_F(Viewer, APageThatAsksForAHugeImageIsRenderedWithinTheCapAndDrawnScaledUp)
{
    // 0.8 x 330 points fitted to the width: some 760 x 300,000 pixels, a gigabyte of image.
    TestPdf::writeFile(path(QStringLiteral("narrow.pdf")), TestPdf::sizedPages(0.8, 330, 1));
    QElapsedTimer clock;
    clock.start();
    showPainted(QStringLiteral("narrow.pdf"));
    EXPECT_LT(clock.elapsed(), 3000);
    const qint64 cap = view()->maxImagePixels();
    EXPECT_LE(cap, PdfPageView::kMaxImagePixels);
    ASSERT_GE(view()->heldPageImages(), 1);
    EXPECT_LE(view()->largestHeldImage(), cap);

    // A normal page is rendered at the size it is drawn, far below the cap.
    TestPdf::writeBars(path(QStringLiteral("bars.pdf")), 1);
    showPainted(QStringLiteral("bars.pdf"));
    const QSize drawn = view()->viewport()->size();
    EXPECT_GT(view()->largestHeldImage(), qint64(drawn.width() - 40) * (drawn.width() - 40));
    EXPECT_LT(view()->largestHeldImage(), cap);
}

// Timing under the address sanitizer, which makes our own code (the layout of 200,000 pages)
// many times slower; the release build holds the real bounds.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 6;
#else
constexpr int kSlowdown = 1;
#endif

TEST_F(Viewer, HostileDocumentsShowTheirFirstPageSoonWhileTheInterfaceKeepsAnswering)
{
    // A page that asks for a gigabyte of image, pages whose heights add up beyond an int, and
    // 200,000 pages whose sizes take over a minute to read one after another.
    const struct {
        const char *file;
        double width, height;
        int pages;
    } cases[] = {
        {"narrow.pdf", 0.8, 330, 1},
        {"tall.pdf", 0.8, 14'400, 200},
        {"many.pdf", 612, 792, 200'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        TestPdf::writeFile(path(QString::fromLatin1(c.file)),
                           TestPdf::sizedPages(c.width, c.height, c.pages));
        // The last case's document goes first: letting go of it waits for a page the renderer may
        // still be drawing (Qt PDF serves one call at a time), which is that file's time, not this
        // one's.
        if (browser.pdfPane())
            browser.pdfPane()->close();
        // A timer every 100 ms, and the longest it had to wait for the interface.
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, &ticks,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        sinceTick.start();
        ticks.start(100);
        showPainted(QString::fromLatin1(c.file));
        const qint64 firstPage = clock.elapsed();
        ASSERT_GE(view()->heldPageImages(), 1);
        EXPECT_LE(view()->largestHeldImage(), view()->maxImagePixels());
        // The pages' sizes go on being read; the interface answers meanwhile, scrolled too.
        QScrollBar *bar = view()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QTest::qWait(1500);
        ticks.stop();
        EXPECT_LT(firstPage, 1000 * kSlowdown);
        EXPECT_LE(longestGap, 100 + 50 * kSlowdown);
        EXPECT_EQ(browser.pdfPane()->pageText(),
                  QStringLiteral("strana %1 / %2").arg(view()->currentPage() + 1).arg(c.pages));
        // Every page has a place within the document, below the one before it.
        EXPECT_GT(bar->maximum(), 0);
        if (c.pages < 1000) {
            EXPECT_TRUE(view()->pageSizesComplete());
        }
    }
}

TEST_F(Viewer, ShowsTheFileItWasGivenNotWhatTheNameLeadsToByThen)
{
    // The document as written, held open; then another file takes its name.
    TestPdf::writeBars(path(QStringLiteral("fa.pdf")), 1);
    const int fd =
        ::open(QFile::encodeName(path(QStringLiteral("fa.pdf"))).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const SharedFile written = std::make_shared<const FileHandle>(fd);
    TestPdf::writeBars(path(QStringLiteral("other.pdf")), 3);
    ASSERT_EQ(::rename(QFile::encodeName(path(QStringLiteral("other.pdf"))).constData(),
                       QFile::encodeName(path(QStringLiteral("fa.pdf"))).constData()),
              0);

    bool painted = false;
    QObject::connect(&browser, &ContentViewer::pdfFirstPagePainted, &browser, [&] { painted = true; });
    browser.navigate(address(QStringLiteral("fa.pdf")), written);
    ASSERT_TRUE(waitFor([&] { return painted; })) << browser.message().toStdString();
    EXPECT_EQ(browser.pdfPane()->pageText(), QStringLiteral("strana 1 / 1"));
    const QSize shown = view()->viewport()->size();
    EXPECT_EQ(TestPdf::darkBands(
                  view()->viewport()->grab(QRect(0, 0, shown.width(), shown.height() / 2)).toImage()),
              1);

    // By its name alone, the file there now.
    showPainted(QStringLiteral("fa.pdf"));
    EXPECT_EQ(browser.pdfPane()->pageText(), QStringLiteral("strana 1 / 3"));
}

TEST_F(Viewer, ShowsAllPagesFittedToTheWidthWithThePageInView)
{
    TestPdf::writeBars(path(QStringLiteral("fa.pdf")), 3);
    showPainted(QStringLiteral("fa.pdf"));
    EXPECT_EQ(browser.location(), address(QStringLiteral("fa.pdf")));
    EXPECT_EQ(view()->zoomMode(), PdfPageView::ZoomMode::FitToWidth);
    EXPECT_EQ(browser.pdfPane()->pageText(), QStringLiteral("strana 1 / 3"));
    // The first page's single bar is on the screen.
    const QImage shown = view()->viewport()->grab().toImage();
    EXPECT_EQ(TestPdf::darkBands(shown), 1);

    // Scrolling down to the end brings the last page into view.
    QScrollBar *bar = view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_TRUE(waitFor([&] { return browser.pdfPane()->pageText() == QStringLiteral("strana 3 / 3"); }))
        << browser.pdfPane()->pageText().toStdString();
}

TEST_F(Viewer, PagesInViewRenderBeforeTheFirstPaintAtTheSizeTheyAreDrawn)
{
    TestPdf::writeBars(path(QStringLiteral("one.pdf")), 1);
    TestPdf::writeBars(path(QStringLiteral("two.pdf")), 2);
    // One page fits into 1200 pixels without a scroll bar, two pages do not.
    const struct {
        const char *what;
        QSize size;
        const char *file;
        int widerBy;   // the view gets that much wider while the page renders
    } cases[] = {
        {"a new pane", {794, 1200}, "one.pdf", 0},
        {"the next document brings a scroll bar", {794, 1200}, "two.pdf", 0},
        {"the view gets wider meanwhile", {794, 900}, "two.pdf", 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        browser.resize(c.size);
        QCoreApplication::processEvents();
        QObject scope;
        bool painted = false;
        QObject::connect(&browser, &ContentViewer::pdfFirstPagePainted, &scope, [&] { painted = true; });
        // No paint meanwhile: the offscreen window would be painted at once, where a real one
        // waits for the window manager.
        browser.setUpdatesEnabled(false);
        browser.navigate(address(QString::fromLatin1(c.file)));
        auto *renderer = view()->findChild<QPdfPageRenderer *>(QStringLiteral("pageRenderer"));
        ASSERT_NE(renderer, nullptr);
        QList<QSize> firstPage;
        QObject::connect(renderer, &QPdfPageRenderer::pageRendered, &scope, [&](int page, QSize size) {
            if (page == 0)
                firstPage << size;
        });
        if (c.widerBy) {
            QCoreApplication::processEvents();
            browser.resize(c.size + QSize(c.widerBy, 0));
        }
        const int expected = c.widerBy ? 2 : 1;
        waitFor([&] { return firstPage.size() >= expected; });
        ASSERT_FALSE(firstPage.isEmpty()) << "nothing was rendered before the first paint";
        EXPECT_FALSE(painted);
        EXPECT_NEAR(firstPage.last().width(), view()->viewport()->width() - 12, 1);

        // The first paint finds the image ready and draws it; nothing is rendered again.
        browser.setUpdatesEnabled(true);
        ASSERT_TRUE(waitFor([&] { return painted; }));
        EXPECT_EQ(firstPage.size(), expected);
        const QSize shown = view()->viewport()->size();
        EXPECT_EQ(TestPdf::darkBands(
                      view()->viewport()->grab(QRect(0, 0, shown.width(), shown.height() / 2)).toImage()),
                  1);
    }
}

TEST_F(Viewer, PagesAreDrawnWhereAPlainQPdfViewDrawsThem)
{
    // Pages of three sizes, at every zoom mode, scrolled to the start, the middle and the end:
    // the view that paints its pages itself shows the same pixels as QPdfView, and its scroll
    // ranges (QPdfView's own) fit them.
    TestPdf::writeMixed(path(QStringLiteral("mixed.pdf")), 4);
    const struct {
        const char *what;
        QPdfView::ZoomMode mode;
        PdfPageView::ZoomMode ownMode;
        qreal factor;
    } cases[] = {
        {"fit to width", QPdfView::ZoomMode::FitToWidth, PdfPageView::ZoomMode::FitToWidth, 1.0},
        {"smaller", QPdfView::ZoomMode::Custom, PdfPageView::ZoomMode::Custom, 0.6},
        {"larger than the view", QPdfView::ZoomMode::Custom, PdfPageView::ZoomMode::Custom, 1.7},
        {"whole page in view", QPdfView::ZoomMode::FitInView, PdfPageView::ZoomMode::FitInView, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QPdfDocument plainDocument, ownDocument;
        ASSERT_EQ(plainDocument.load(path(QStringLiteral("mixed.pdf"))), QPdfDocument::Error::None);
        ASSERT_EQ(ownDocument.load(path(QStringLiteral("mixed.pdf"))), QPdfDocument::Error::None);
        QPdfView plain;
        PdfPageView own;
        plain.setPageMode(QPdfView::PageMode::MultiPage);
        plain.setZoomMode(c.mode);
        plain.setZoomFactor(c.factor);
        own.setZoomMode(c.ownMode);
        own.setZoomFactor(c.factor);
        for (QAbstractScrollArea *v :
             {static_cast<QAbstractScrollArea *>(&plain), static_cast<QAbstractScrollArea *>(&own)}) {
            v->resize(520, 430);
            v->show();
        }
        plain.setDocument(&plainDocument);
        own.setDocument(&ownDocument);
        // Each shows or hides its scroll bars in calls of its own from the event loop.
        waitFor([&] {
            return own.viewport()->size() == plain.viewport()->size() &&
                   own.verticalScrollBar()->maximum() == plain.verticalScrollBar()->maximum();
        });
        ASSERT_EQ(own.viewport()->size(), plain.viewport()->size());
        ASSERT_EQ(own.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
        ASSERT_EQ(own.horizontalScrollBar()->maximum(), plain.horizontalScrollBar()->maximum());
        ASSERT_GT(own.verticalScrollBar()->maximum(), 0);

        for (const double at : {0.0, 0.5, 1.0}) {
            for (QAbstractScrollArea *v :
                 {static_cast<QAbstractScrollArea *>(&plain), static_cast<QAbstractScrollArea *>(&own)}) {
                v->verticalScrollBar()->setValue(int(v->verticalScrollBar()->maximum() * at));
                v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum() / 2);
            }
            QImage plainShot, ownShot;
            // Both render in threads of their own; a grab paints and asks for what is missing.
            const bool same = waitFor([&] {
                plainShot = plain.viewport()->grab().toImage();
                ownShot = own.viewport()->grab().toImage();
                return own.heldPageImages() > 0 && plainShot == ownShot;
            });
            EXPECT_TRUE(same) << "scrolled to " << at;
            EXPECT_EQ(own.currentPage(), plain.pageNavigator()->currentPage()) << "scrolled to " << at;
        }
    }
}

TEST_F(Viewer, KeepsTheImagesOfThePagesInViewOnlyAndOnlyWhileInUse)
{
    TestPdf::writeBars(path(QStringLiteral("fa.pdf")), 6);
    showPainted(QStringLiteral("fa.pdf"));
    EXPECT_EQ(view()->heldPageImages(), 1);

    // Scrolling through the document, a page's top at the view's top: each page shows, and no
    // more images are held than pages are in view (two at most, at this size).
    QScrollBar *bar = view()->verticalScrollBar();
    const QSize shown = view()->viewport()->size();
    const int margins = 12, spacing = 3;
    const int pageHeight = (bar->maximum() + shown.height() - margins - 5 * spacing) / 6;
    auto upperHalfBands = [&] {
        return TestPdf::darkBands(
            view()->viewport()->grab(QRect(0, 0, shown.width(), shown.height() / 2)).toImage());
    };
    for (int page = 1; page <= 5; ++page) {
        bar->setValue((page - 1) * (pageHeight + spacing));
        EXPECT_TRUE(waitFor([&] { return upperHalfBands() == page; })) << "page " << page;
        EXPECT_LE(view()->heldPageImages(), 2) << "page " << page;
    }

    // A while after the last paint the view holds nothing; a scroll after that renders the pages
    // in view again.
    EXPECT_TRUE(waitFor([&] { return view()->heldPageImages() == 0; }, PdfPageView::kKeepImagesMs + 2000));
    bar->setValue(2 * (pageHeight + spacing));
    EXPECT_TRUE(waitFor([&] { return upperHalfBands() == 3; }));
    EXPECT_GE(view()->heldPageImages(), 1);
}

TEST_F(Viewer, ZoomsByButtonWheelAndKeysAndFitsTheWidthAgain)
{
    TestPdf::writeBars(path(QStringLiteral("fa.pdf")), 2);
    showPainted(QStringLiteral("fa.pdf"));
    const qreal fit = view()->effectiveZoom();
    // A4 fitted into the view's width: the page fills it but for the margins.
    const qreal pageWidth = view()->document()->pagePointSize(0).width() * view()->logicalDpiX() / 72.0;
    EXPECT_NEAR(fit * pageWidth, view()->viewport()->width() - 12, 1.0);

    browser.pdfPane()->zoomIn();
    EXPECT_EQ(view()->zoomMode(), PdfPageView::ZoomMode::Custom);
    EXPECT_NEAR(view()->zoomFactor(), fit * 1.25, 1e-6);

    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(100, 100);
        QWheelEvent e(at, view()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view()->viewport(), &e);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_NEAR(view()->zoomFactor(), fit * 1.25 * 1.25, 1e-6);
    wheel(-360, Qt::ControlModifier);
    EXPECT_NEAR(view()->zoomFactor(), fit / 1.25, 1e-6);

    // Without Ctrl the wheel scrolls and leaves the zoom alone.
    browser.pdfPane()->zoomIn();
    const qreal zoom = view()->zoomFactor();
    const int top = view()->verticalScrollBar()->value();
    wheel(-120, Qt::NoModifier);
    EXPECT_GT(view()->verticalScrollBar()->value(), top);
    EXPECT_EQ(view()->zoomFactor(), zoom);

    // Keys, as a user presses them in the window.
    browser.activateWindow();
    view()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    QTest::keyClick(view(), Qt::Key_Minus);
    EXPECT_NEAR(view()->zoomFactor(), zoom / 1.25, 1e-6);
    QTest::keyClick(view(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(view()->zoomFactor(), zoom, 1e-6);
    QTest::keyClick(view(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view()->zoomMode(), PdfPageView::ZoomMode::FitToWidth);
    EXPECT_NEAR(view()->effectiveZoom(), fit, 1e-6);
}

// What Qt PDF says about its library while the given code runs.
QStringList pdfLibraryLog(const std::function<void()> &run)
{
    static QStringList *log = nullptr;
    QStringList lines;
    log = &lines;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.pdf.document.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            if (log && context.category && QByteArray(context.category) == "qt.pdf.document")
                *log << text;
        });
    run();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    log = nullptr;
    return lines;
}

TEST_F(Viewer, ThePdfLibraryStaysReadyFromOneWindowToTheNext)
{
    TestPdf::writeBars(path(QStringLiteral("fa.pdf")), 1);
    // A window's pane with its documents, then the next window's: the library is set up once and
    // outlives the first pane, so the second one finds it ready.
    auto showAndDestroy = [&] {
        PdfPane pane;
        bool shown = false;
        QObject::connect(&pane, &PdfPane::opened, &pane, [&](bool ok) { shown = ok; });
        pane.open(path(QStringLiteral("fa.pdf")));
        ASSERT_TRUE(waitFor([&] { return shown; }));
        EXPECT_FALSE(pane.document()->render(0, QSize(60, 85)).isNull());
    };
    showAndDestroy();
    const QStringList log = pdfLibraryLog(showAndDestroy);
    // The log is read at all: the load is in it.
    ASSERT_EQ(log.filter(QStringLiteral("loading")).size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("InitLibrary")).isEmpty()) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("DestroyLibrary")).isEmpty()) << log.join('\n').toStdString();
}

TEST_F(Viewer, PrintsEveryPageOrTheChosenRange)
{
    TestPdf::writeBars(path(QStringLiteral("fa.pdf")), 3);
    QPdfDocument document;
    ASSERT_EQ(document.load(path(QStringLiteral("fa.pdf"))), QPdfDocument::Error::None);

    struct {
        int from, to;
        QList<int> pages;   // the source page of each printed page
    } cases[] = {{0, 0, {1, 2, 3}}, {2, 3, {2, 3}}, {3, 9, {3}}};
    for (const auto &c : cases) {
        const QString out = path(QStringLiteral("printed-%1-%2.pdf").arg(c.from).arg(c.to));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        if (c.from > 0)
            printer.setFromTo(c.from, c.to);
        ASSERT_TRUE(PdfPrint::print(document, printer));

        QPdfDocument printed;
        ASSERT_EQ(printed.load(out), QPdfDocument::Error::None);
        ASSERT_EQ(printed.pageCount(), c.pages.size()) << c.from << "-" << c.to;
        for (int i = 0; i < printed.pageCount(); ++i) {
            const QImage image = printed.render(i, QSize(420, 594));
            EXPECT_EQ(TestPdf::darkBands(image), c.pages[i]) << "printed page " << i;
        }
    }
}

TEST_F(Viewer, LeavingAPdfLetsGoOfItsFileAtOnce)
{
    TestPdf::writeBars(path(QStringLiteral("fa.pdf")), 1);
    QFile::copy(QStringLiteral(MV_PROGRAM_DIR "/index.html"), path(QStringLiteral("index.html")));
    showPainted(QStringLiteral("fa.pdf"));
    ASSERT_TRUE(fileIsOpen(path(QStringLiteral("fa.pdf"))));

    browser.navigate(address(QStringLiteral("index.html")));
    EXPECT_FALSE(fileIsOpen(path(QStringLiteral("fa.pdf"))));
    EXPECT_EQ(browser.shown(), ContentViewer::Shown::Html);
    EXPECT_TRUE(browser.htmlView()->toPlainText().contains(QStringLiteral("TarVel náhledy")));
    // The browser engine stays unloaded.
    EXPECT_FALSE(WebEngineModule::loaded());

    // Out of sight, as in a closing window, the same; and a PDF after that is shown again.
    showPainted(QStringLiteral("fa.pdf"));
    browser.hide();
    browser.navigate(address(QStringLiteral("index.html")));
    EXPECT_FALSE(fileIsOpen(path(QStringLiteral("fa.pdf"))));
    EXPECT_EQ(browser.shown(), ContentViewer::Shown::Html);
    EXPECT_TRUE(browser.htmlView()->toPlainText().contains(QStringLiteral("TarVel náhledy")));
    browser.show();
    showPainted(QStringLiteral("fa.pdf"));
    EXPECT_TRUE(view()->isVisible());

    // A missing page, an address nothing shows, a web page without the engine's module: messages.
    QFile::remove(path(QStringLiteral("index.html")));
    browser.navigate(address(QStringLiteral("index.html")));
    EXPECT_EQ(browser.message(), QStringLiteral("Stránka index.html nebyla nalezena."));
    browser.navigate(QStringLiteral("ftp://127.0.0.1/fa.pdf"));
    EXPECT_EQ(browser.message(), QStringLiteral("Adresu ftp://127.0.0.1/fa.pdf nelze zobrazit."));
    WebEngineModule::setFolders({dir.path()});
    browser.navigate(QStringLiteral("http://127.0.0.1:9/karta_firma.php?icof=1&ico="));
    EXPECT_EQ(browser.shown(), ContentViewer::Shown::Message);
    EXPECT_EQ(browser.message(), QStringLiteral("Prohlížeč webových stránek není k dispozici."));
}

}   // namespace
