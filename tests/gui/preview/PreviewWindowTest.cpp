// The preview window hosted by the real main form on the test session's display: place and look,
// one window at a time, and its close.
#include "Display.h"
#include "FindChild.h"
#include "Process.h"
#include "TestMain.h"
#include "TestPdf.h"
#include "app/TrayApplication.h"
#include "EventWait.h"
#include "core/ErrorBox.h"
#include "core/ProgramFolder.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "ui/PreviewAddress.h"
#include "ui/PreviewWindow.h"
#include "ui/viewer/PdfPane.h"
#include "ui/viewer/ContentViewer.h"
#include "ui/viewer/WebEngineModule.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

// The browser engine refuses to run as root with its sandbox; tests only.
const BeforeApplication sandboxAsRoot([] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
});

// What the X server knows of a window: its absolute place and size.
QRect xGeometry(WId id)
{
    const QString info =
        programOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    auto field = [&](const char *name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

QList<PreviewWindow *> liveWindows()
{
    QList<PreviewWindow *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<PreviewWindow *>(w))
            windows << f;
    return windows;
}

bool engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("WebEngine");
}

class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MV_REQUIRE_DISPLAY();
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
        ErrorBox::setPresenter([this](const QString &m) { errors << m; });
        // The module is not beside the test: a card page shows the viewer's message.
        WebEngineModule::setFolders({dir.path()});
        writeIni("[TForm4]\r\nEdit1_Text=27082440\r\nRadioGroup3_ItemIndex=0\r\n");
        const QString path = ini;
        form = std::make_unique<TrayApplication>(createClipboardMonitor(),
                                                 std::make_unique<HotKey>(createHotKeyBackend()),
                                                 [path] { return path; });
        form->startUp();
    }
    void TearDown() override
    {
        form.reset();
        QCoreApplication::processEvents();
        ErrorBox::setPresenter({});
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }
    void writeIni(const QByteArray &content)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // An accepted number with every switch off: the resolver only closes the preview.
    void closeThroughTheResolver() { form->process(QStringLiteral("87654321")); }

    QTemporaryDir dir;
    QString ini;
    QStringList errors;
    std::unique_ptr<TrayApplication> form;
};

TEST_F(PreviewWindowTest, DocksAtTheRightEdgeBorderlessOnTopWithTheHelpPdf)
{
    form->showHelp();
    PreviewWindow *window = form->previewWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isVisible() && xGeometry(window->winId()).width() == 800; }));
    bool painted = false;
    QObject::connect(child<ContentViewer>(window, "WebBrowser1"), &ContentViewer::pdfFirstPagePainted,
                     [&] { painted = true; });

    // The place follows the primary monitor's full rectangle; a child run on another screen says
    // what it expects.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect expected = PreviewWindow::placeOn(screen);
    if (const QByteArray place = qgetenv("MV_EXPECT_PLACE"); !place.isEmpty()) {
        const QList<QByteArray> v = place.split(',');
        expected = QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
        EXPECT_EQ(PreviewWindow::placeOn(screen), expected);
    }
    EXPECT_EQ(window->geometry(), expected);
    EXPECT_TRUE(waitFor([&] { return xGeometry(window->winId()) == expected; }))
        << "X: " << xGeometry(window->winId()).x() << "," << xGeometry(window->winId()).y();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Form3"));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->parentWidget(), form.get());
    EXPECT_TRUE(
        programOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                                QStringLiteral("_NET_WM_STATE")})
            .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

    EXPECT_EQ(child<QWidget>(window, "Panel1")->geometry(), QRect(0, 0, 800, 41));
    EXPECT_EQ(child<QPushButton>(window, "JvTransparentButton1")->geometry(), QRect(709, 5, 80, 35));
    EXPECT_EQ(child<QPushButton>(window, "JvTransparentButton1")->text(), QStringLiteral("zavřít"));
    EXPECT_TRUE(child<QPushButton>(window, "JvTransparentButton1")->isFlat());
    EXPECT_EQ(child<QPushButton>(window, "JvTransparentButton1")->font().pixelSize(), 13);
    EXPECT_EQ(child<ContentViewer>(window, "WebBrowser1")->geometry(),
              QRect(3, 44, 794, expected.height() - 47));

    // The help PDF of the program folder, on the screen.
    EXPECT_EQ(child<ContentViewer>(window, "WebBrowser1")->location(),
              PreviewAddress::fileAddress(executableFolder(), QStringLiteral("mirvaklon.pdf")));
    ASSERT_TRUE(waitFor([&] { return painted; }))
        << child<ContentViewer>(window, "WebBrowser1")->message().toStdString();
    EXPECT_TRUE(child<ContentViewer>(window, "WebBrowser1")->message().isEmpty());
    QThread::msleep(200);
    QCoreApplication::processEvents();
    const QRect page = child<ContentViewer>(window, "WebBrowser1")->geometry().translated(expected.topLeft());
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, page.x(), page.y(), page.width(), page.height() / 2)
                            .toImage();
    const double dark = TestPdf::darkShare(shot);
    EXPECT_GT(dark, 0.002) << "no text on the screen";
    EXPECT_LT(dark, 0.5) << "no page on the screen";
}

TEST_F(PreviewWindowTest, GeometryOnA1024x768Screen)
{
    if (!qEnvironmentVariableIsEmpty("MV_EXPECT_PLACE"))
        GTEST_SKIP() << "the child run itself";
    // A second virtual X server of that size; this test binary runs the placing test on it.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return xvfb.canReadLine(); }, 10000));
    const QString display = QStringLiteral(":") + QString::fromLatin1(xvfb.readLine()).trimmed();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("MV_EXPECT_PLACE"), QStringLiteral("199,25,800,718"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral(
                    "--gtest_filter=PreviewWindowTest.DocksAtTheRightEdgeBorderlessOnTopWithTheHelpPdf")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString log = QString::fromLocal8Bit(child.readAll());
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    EXPECT_EQ(child.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[  PASSED  ] 1 test"))) << log.toStdString();
}

TEST_F(PreviewWindowTest, RepeatedShowingsLeaveExactlyOneWindow)
{
    QList<QPointer<PreviewWindow>> shown;
    for (int i = 0; i < 50; ++i) {
        if (i % 2)
            closeThroughTheResolver();
        // Closes the open window (if any) and shows a new one.
        form->showHelp();
        ASSERT_FALSE(!shown.isEmpty() && shown.last())
            << "the previous window outlived its close, round " << i;
        shown << QPointer<PreviewWindow>(form->previewWindow());
        ASSERT_TRUE(shown.last());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(liveWindows(), QList<PreviewWindow *>{form->previewWindow()});
    EXPECT_TRUE(waitFor([] {
        return programOutput(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^Form3$")})
                   .split('\n', Qt::SkipEmptyParts)
                   .size() == 1;
    }));

    // The resolver's close leaves none.
    closeThroughTheResolver();
    EXPECT_TRUE(liveWindows().isEmpty());
    EXPECT_FALSE(form->previewWindow());
}

TEST_F(PreviewWindowTest, CloseButtonClosesAndTheEventLoopDestroysTheWindowLater)
{
    form->showHelp();
    QPointer<PreviewWindow> window = form->previewWindow();
    ASSERT_TRUE(window);
    const QRect place = PreviewWindow::placeOn(PreviewWindow::primaryMonitor());
    ASSERT_TRUE(
        waitFor([&] { return xGeometry(window->winId()) == place && window->windowHandle()->isExposed(); }));
    QStringList navigations;
    int destroyed = 0;
    QObject::connect(child<ContentViewer>(window, "WebBrowser1"), &ContentViewer::navigated,
                     [&](const QString &a) { navigations << a; });
    QObject::connect(window, &QObject::destroyed, [&] { ++destroyed; });

    // A real click on the button, placed by where the X server has the window.
    const QPoint button =
        place.topLeft() + child<QPushButton>(window, "JvTransparentButton1")->geometry().center();
    runProgram(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
                QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return !navigations.isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return destroyed == 1; }));
    EXPECT_EQ(navigations,
              QStringList{PreviewAddress::fileAddress(executableFolder(), QStringLiteral("index.html"))});
    EXPECT_FALSE(form->previewWindow());
    EXPECT_TRUE(liveWindows().isEmpty());
    // Showing and closing a PDF never started the browser engine.
    EXPECT_FALSE(engineMapped());

    // A direct close returns before the window is gone; the event loop destroys it, once.
    form->showHelp();
    QPointer<PreviewWindow> second = form->previewWindow();
    int secondDestroyed = 0;
    QObject::connect(second, &QObject::destroyed, [&] { ++secondDestroyed; });
    second->requestClose();
    EXPECT_TRUE(second);
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(form->previewWindow());
    EXPECT_TRUE(waitFor([&] { return !second; }));
    waitFor([] { return false; }, 100);
    EXPECT_EQ(secondDestroyed, 1);
}

TEST_F(PreviewWindowTest, ActivationDuringTheCloseFindsTheWindowClosingAndShowsANewOne)
{
    // The outer activation either only closes (a number with its switch off) or then shows a
    // window of its own (the help): either way one window is left, the newest one.
    for (const bool outerShows : {false, true}) {
        SCOPED_TRACE(outerShows ? "outer activation shows the help" : "outer activation only closes");
        form->showHelp();
        QPointer<PreviewWindow> first = form->previewWindow();
        ASSERT_TRUE(first);
        const QString index = PreviewAddress::fileAddress(executableFolder(), QStringLiteral("index.html"));
        int toIndex = 0;
        int destroyed = 0;
        QPointer<PreviewWindow> nested;
        QObject::connect(first, &QObject::destroyed, [&] { ++destroyed; });
        QObject::connect(
            child<ContentViewer>(first, "WebBrowser1"), &ContentViewer::navigated, [&](const QString &a) {
                if (a != index || ++toIndex > 1)
                    return;
                // Runs inside the close's event processing, as a clipboard change would: the
                // resolver closes the still-referenced window again and shows the help in a new one.
                QTimer::singleShot(0, form.get(), [&] {
                    EXPECT_EQ(form->previewWindow(), first);
                    form->showHelp();
                    nested = form->previewWindow();
                });
            });

        if (outerShows)
            form->showHelp();
        else
            closeThroughTheResolver();
        EXPECT_EQ(toIndex, 2);
        EXPECT_FALSE(first);
        EXPECT_EQ(destroyed, 1);
        ASSERT_TRUE(form->previewWindow());
        EXPECT_NE(form->previewWindow(), first);
        if (outerShows) {
            // The nested window was closed before the outer one was shown.
            EXPECT_FALSE(nested);
        } else {
            // The old window's close leaves the nested one referenced.
            EXPECT_EQ(form->previewWindow(), nested);
        }
        waitFor([] { return false; }, 200);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(liveWindows(), QList<PreviewWindow *>{form->previewWindow()});
        EXPECT_TRUE(form->previewWindow()->isVisible());
        closeThroughTheResolver();
    }
}

TEST_F(PreviewWindowTest, CardAddressReadsTheScriptsAtEveryShowing)
{
    writeIni("[TForm4]\r\nEdit1_Text=27082440\r\nRadioGroup3_ItemIndex=0\r\nCheckBox2_Checked=True\r\n");
    form->process(QStringLiteral("12345679"));
    ASSERT_TRUE(form->previewWindow());
    EXPECT_EQ(child<ContentViewer>(form->previewWindow(), "WebBrowser1")->location(),
              QStringLiteral("http://localhost/tarvel/karta_firma.php?icof=12345679&ico=27082440"));
    EXPECT_EQ(child<QAction>(form, "Posledn1")->text(), QStringLiteral("poslední: 12345679"));

    // An edited settings file applies from the next showing on; the own number stays as read at start.
    writeIni("[TForm4]\r\nEdit1_Text=11111111\r\nRadioGroup3_ItemIndex=0\r\nCheckBox2_Checked=True\r\n"
             "[http]\r\nSkripty=http://127.0.0.1:9/skripty\r\n");
    form->process(QStringLiteral("25596641"));
    ASSERT_TRUE(form->previewWindow());
    EXPECT_EQ(child<ContentViewer>(form->previewWindow(), "WebBrowser1")->location(),
              QStringLiteral("http://127.0.0.1:9/skripty/karta_firma.php?icof=25596641&ico=27082440"));
    EXPECT_EQ(liveWindows().size(), 1);
    // Without the module the viewer says so in the window; nothing else is reported.
    EXPECT_EQ(child<ContentViewer>(form->previewWindow(), "WebBrowser1")->message(),
              QStringLiteral("Prohlížeč webových stránek není k dispozici."));
}

TEST_F(PreviewWindowTest, CardPageComesThroughTheEngineModuleAndGoesWithTheWindow)
{
    // The scripts: one page for any card address, from this process's event loop.
    QTcpServer scripts;
    ASSERT_TRUE(scripts.listen(QHostAddress::LocalHost));
    QStringList requests;
    QObject::connect(&scripts, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = scripts.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&requests, socket] {
                const QByteArray request = socket->readAll();
                requests << QString::fromLatin1(request.split(' ').value(1));
                const QByteArray body = "<html><body style=\"background:#1f7a3a\">karta</body></html>";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    });
    WebEngineModule::setFolders({QStringLiteral(MV_PROGRAM_DIR "/plugins")});
    writeIni("[TForm4]\r\nEdit1_Text=27082440\r\nRadioGroup3_ItemIndex=0\r\nCheckBox2_Checked=True\r\n[http]"
             "\r\nSkripty=http://127.0.0.1:" +
             QByteArray::number(scripts.serverPort()) + "\r\n");
    ASSERT_FALSE(engineMapped());

    form->process(QStringLiteral("12345679"));
    QPointer<PreviewWindow> window = form->previewWindow();
    ASSERT_TRUE(window);
    std::optional<bool> loaded;
    QObject::connect(child<ContentViewer>(window, "WebBrowser1"), &ContentViewer::webLoadFinished,
                     [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(waitFor([&] { return loaded.has_value(); }, 60000))
        << child<ContentViewer>(window, "WebBrowser1")->message().toStdString();
    EXPECT_TRUE(*loaded);
    EXPECT_EQ(child<ContentViewer>(window, "WebBrowser1")->shown(), ContentViewer::Shown::Web);
    EXPECT_TRUE(engineMapped());
    EXPECT_TRUE(requests.contains(QStringLiteral("/karta_firma.php?icof=12345679&ico=27082440")))
        << requests.join(' ').toStdString();

    // Closing leaves the page for the local one and destroys the window with its engine view.
    closeThroughTheResolver();
    EXPECT_FALSE(window);
    EXPECT_FALSE(form->previewWindow());
    // A second card reuses the loaded engine.
    form->process(QStringLiteral("25596641"));
    ASSERT_TRUE(form->previewWindow());
    loaded.reset();
    QObject::connect(child<ContentViewer>(form->previewWindow(), "WebBrowser1"),
                     &ContentViewer::webLoadFinished, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(waitFor([&] { return loaded.has_value(); }, 30000));
    EXPECT_TRUE(*loaded);
    EXPECT_TRUE(requests.contains(QStringLiteral("/karta_firma.php?icof=25596641&ico=27082440")));
}

}   // namespace

#if defined(__SANITIZE_ADDRESS__)
// Qt WebEngine 6.4 (Chromium, built without the sanitizer) frees some of its own objects through
// a base with a smaller size when a page is destroyed; the mismatch lies in the library, not here.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
