// The card baseline: a bare program with a QWebEngineView, set up the way Qt asks for it before
// the application object exists, loading each address in a new view at the preview's place.
// Prints, one line a load, the milliseconds from the load's start to the page on the screen and
// the steady-clock time (ns) at which it showed.
//   bench_bare_web <probe x,y,w,h> <colour> <view x,y,w,h> <address>...
#include "ScreenProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineView>
#include <QtWebEngineQuick>
#include <chrono>
#include <cstdio>

namespace {
QRect rect(const QString &text)
{
    const QStringList v = text.split(QLatin1Char(','));
    return v.size() == 4 ? QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()) : QRect();
}
}   // namespace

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
    bool first = true;
    for (const QString &address : args.mid(4)) {
        // The first load starts at once: the parent also times it from this process's start.
        if (!first) {
            if (!waitFor([&] { return !probe.showsColour(); }, 5000))
                return 1;
            settle(300);
        }
        first = false;
        QElapsedTimer timer;
        timer.start();
        auto *view = new QWebEngineView;
        view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        view->setGeometry(place);
        view->load(QUrl(address));
        view->show();
        if (!probe.waitForColour(60000))
            return 1;
        std::printf("%.1f %lld\n", timer.nsecsElapsed() / 1e6,
                    static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::fflush(stdout);
        delete view;
    }
    return 0;
}
