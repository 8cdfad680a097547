// The card baseline: a bare program with a QWebEngineView, set up the way Qt asks for it before
// the application object exists, loading each address in a new view at the preview's place.
// Prints the milliseconds from each load's start to the page on the screen, one a line.
//   bench_bare_web <probe x,y,w,h> <colour> <view x,y,w,h> <address>...
#include "ScreenProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineView>
#include <QtWebEngineQuick>
#include <cstdio>

namespace {
QRect rect(const QString &text)
{
    const QStringList v = text.split(QLatin1Char(','));
    return v.size() == 4 ? QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()) : QRect();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5)
        return 2;
    const ScreenProbe probe(rect(args[1]), QColor(args[2]));
    const QRect place = rect(args[3]);
    for (const QString &address : args.mid(4)) {
        if (!runEventsUntil([&] { return !probe.showsColour(); }, 5000))
            return 1;
        runEventsUntil([] { return false; }, 300);
        QElapsedTimer timer;
        timer.start();
        auto *view = new QWebEngineView;
        view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        view->setGeometry(place);
        view->load(QUrl(address));
        view->show();
        if (!probe.waitForColour(60000))
            return 1;
        std::printf("%.1f\n", timer.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        delete view;
    }
    return 0;
}
