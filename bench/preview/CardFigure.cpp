#include "CardFigure.h"

#include "BenchOptions.h"
#include "CardServer.h"
#include "FigureLine.h"
#include "Samples.h"
#include "ScreenProbe.h"

#include "app/TrayApplication.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "ui/PreviewWindow.h"
#include "ui/viewer/WebEngineModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

// Where the viewer shows the page: the middle of the preview window's viewer.
QRect probeArea()
{
    const QRect place = PreviewWindow::placeOn(PreviewWindow::primaryMonitor());
    return QRect(place.center() - QPoint(40, 40), QSize(80, 80));
}

struct ChildResult {
    bool ok = false;
    QList<double> times;   // ms from each load's start to its page on the screen
    QList<double> sinceSpawn;   // ms from the child's start to each page on the screen
    QString log;
};

ChildResult runChild(const QStringList &command, int timeoutMs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const auto spawned = std::chrono::steady_clock::now();
    child.start(command.first(), command.mid(1));
    ChildResult result;
    if (!child.waitForStarted())
        return result;
    // The server answers from this process's event loop while the child loads.
    waitFor([&] { return child.state() == QProcess::NotRunning; }, timeoutMs);
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    result.log = QString::fromLocal8Bit(child.readAllStandardError());
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        bool ok = false;
        const double ms = fields.first().toDouble(&ok);
        if (!ok)
            continue;
        result.times << ms;
        const std::chrono::steady_clock::time_point shownAt{
            std::chrono::nanoseconds(fields.value(1).toLongLong())};
        result.sinceSpawn << std::chrono::duration<double, std::milli>(shownAt - spawned).count();
    }
    result.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return result;
}

}   // namespace

QStringList cardNumbers()
{
    return {QStringLiteral("12345679"), QStringLiteral("25596641"), QStringLiteral("10000071"),
            QStringLiteral("10000020"), QStringLiteral("00006947"), QStringLiteral("00023221")};
}

int cardChild(const BenchOptions &options, const QString &scripts, const QStringList &numbers)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write("[TForm4]\nEdit1_Text=" + options.company.toUtf8() +
            "\nCheckBox2_Checked=True\nRadioGroup3_ItemIndex=0\n"
            "[http]\nSkripty=" +
            scripts.toUtf8() + "\n");
    f.close();
    QStringList errors;
    ErrorBox::setPresenter([&](const QString &m) { errors << m; });
    WebEngineModule::setFolders({options.programDir + QStringLiteral("/plugins")});

    TrayApplication form(createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()),
                         [ini] { return ini; });
    form.startUp();
    const ScreenProbe probe(probeArea(), QColor(QLatin1String(CardServer::kColour)));
    for (const QString &number : numbers) {
        // The last card goes first (an accepted number with its switch off only closes the
        // preview), and off the screen, so that it is not taken for the next one.
        form.process(QStringLiteral("87654321"));
        if (!waitFor([&] { return !probe.showsColour(); }, 5000))
            return 1;
        settle(300);
        QElapsedTimer timer;
        timer.start();
        form.process(number);
        if (!probe.waitForColour(60000)) {
            std::fprintf(stderr, "card page %s not painted %s\n", qPrintable(number),
                         qPrintable(errors.join(';')));
            return 1;
        }
        std::printf("%.1f %lld\n", timer.nsecsElapsed() / 1e6,
                    static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::fflush(stdout);
    }
    return 0;
}

bool cardFigure(const BenchOptions &options)
{
    CardServer server;
    if (!server.listening())
        return false;
    const QStringList numbers = cardNumbers();
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList programCommand{self,
                                     QStringLiteral("card-child"),
                                     QStringLiteral("--program-dir"),
                                     options.programDir,
                                     QStringLiteral("--scripts"),
                                     server.base()};
    QStringList bareCommand{options.bareWeb};
    const QRect probe = probeArea();
    bareCommand
        << QStringLiteral("%1,%2,%3,%4").arg(probe.x()).arg(probe.y()).arg(probe.width()).arg(probe.height())
        << QLatin1String(CardServer::kColour);
    const QRect place = PreviewWindow::placeOn(PreviewWindow::primaryMonitor()).adjusted(3, 44, -3, -3);
    bareCommand
        << QStringLiteral("%1,%2,%3,%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
    for (const QString &n : numbers)
        bareCommand << server.base() + QStringLiteral("/karta_firma.php?icof=") + n +
                           QStringLiteral("&ico=") + options.company;

    Samples programCold, programWarm, bareCold, bareColdFromStart, bareWarm;
    const int rounds = std::max(2, options.rounds / 5);
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool program = (round + turn) % 2 == 0;
            const ChildResult r = runChild(program ? programCommand : bareCommand, 180000);
            if (!r.ok || r.times.size() != numbers.size()) {
                std::fprintf(stderr, "card figure: the %s run failed: %s\n",
                             program ? "program's" : "baseline's", qPrintable(r.log.right(2000)));
                return false;
            }
            (program ? programCold : bareCold).add(r.times.first());
            if (!program)
                bareColdFromStart.add(r.sinceSpawn.first());
            for (int i = 1; i < r.times.size(); ++i)
                (program ? programWarm : bareWarm).add(r.times.at(i));
        }
    }
    // Cold: the program loads the engine's libraries and sets up its shared OpenGL context at the
    // first card; a bare program does both before its main() and its application object. The
    // first line starts the bare clock at its process start, so both load the same; the second
    // once its application object exists.
    std::printf("%s\n", FigureLine("card page painted, cold", "ms", 0)
                            .ratioAtMost(programCold, bareColdFromStart, 1.2)
                            .c_str());
    std::printf(
        "%s\n",
        FigureLine("  bare timed from its app object", "ms", 0).ratioOnly(programCold, bareCold).c_str());
    std::printf(
        "%s\n",
        FigureLine("card page painted, warm", "ms", 0).ratioAtMost(programWarm, bareWarm, 1.2).c_str());
    return true;
}
