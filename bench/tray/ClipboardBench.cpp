// Clipboard change to Zpracuj: the real main form (real X11 clipboard monitor) against a bare
// QClipboard::dataChanged listener that reads the text, in one process, taking turns. Another
// process (bench_clip_owner) takes the clipboard and reports when; the form is seen to have run
// Zpracuj when its last-number entry shows the copied company number.
//   bench_clipboard [--repetitions N]
#include "ChildProcess.h"
#include "FigureLine.h"
#include "Samples.h"

#include "app/TForm1.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>

using Clock = std::chrono::steady_clock;

namespace {

// Distinct valid company numbers: seven digits and their check digit.
QString companyNumber(int serial)
{
    const QString digits = QString::number(2000000 + serial * 37);
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (8 - i) * digits.at(i).digitValue();
    return digits + QString::number((11 - sum % 11) % 10);
}

// Runs the event loop for ms, or until quit() on the returned loop.
void runEvents(int ms, QEventLoop *&current)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    current = &loop;
    loop.exec();
    current = nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    int repetitions = 300;
    if (argc == 3 && std::strcmp(argv[1], "--repetitions") == 0)
        repetitions = std::atoi(argv[2]);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display (run inside scripts/test-session.sh)\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // Company numbers open the card: Zpracuj ends in the last-number entry.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
    {
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("[TForm4]\r\nCheckBox2_Checked=True\r\nEdit1_Text=12345679\r\n");
    }
    QStringList errors;
    ErrorBox::setPresenter([&errors](const QString &message) { errors << message; });
    TForm1 form(createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()), [ini] { return ini; });
    if (!form.clpm->enabled()) {
        std::fprintf(stderr, "the main form does not watch the clipboard\n");
        return 1;
    }
    form.clpm->disable();

    ChildProcess owner;
    const std::string ownerPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_clip_owner")).toStdString();
    if (const std::string error = owner.start({ownerPath}, {true, true, false}); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    QEventLoop *loop = nullptr;
    QString expected;
    std::optional<Clock::time_point> seenAt;
    auto seen = [&] {
        seenAt = Clock::now();
        if (loop)
            loop->quit();
    };
    QObject::connect(form.Posledn1, &QAction::changed, [&] {
        if (!seenAt && form.Posledn1->text() == QStringLiteral("poslední: ") + expected)
            seen();
    });
    QClipboard *board = QGuiApplication::clipboard();
    QObject bareListener;

    // Milliseconds from the owner's claim to the handler's end; nothing when it never came.
    auto measure = [&](bool useForm, int serial) -> std::optional<double> {
        QMetaObject::Connection bare;
        if (useForm) {
            form.clpm->enable();
        } else {
            bare = QObject::connect(board, &QClipboard::dataChanged, &bareListener, [&] {
                if (!seenAt && board->text(QClipboard::Clipboard) == expected)
                    seen();
            });
        }
        runEvents(20, loop);   // each change finds the program idle, as a user's copy does
        expected = companyNumber(serial);
        seenAt.reset();
        owner.writeLine(expected.toStdString());
        if (!seenAt)
            runEvents(3000, loop);
        const std::optional<std::string> claimed = owner.readLine(1000);
        if (useForm)
            form.clpm->disable();
        else
            QObject::disconnect(bare);
        if (!seenAt || !claimed)
            return std::nullopt;
        const auto since = seenAt->time_since_epoch() - std::chrono::nanoseconds(std::stoll(*claimed));
        return std::chrono::duration<double, std::milli>(since).count();
    };

    Samples formTimes;
    Samples bareTimes;
    int missed = 0;
    const int warmUp = 10;
    for (int i = 0; i < warmUp + repetitions; ++i) {
        // Alternate which one goes first in each pair.
        for (const bool useForm : {i % 2 == 0, i % 2 != 0}) {
            const std::optional<double> ms = measure(useForm, 2 * i + useForm);
            if (i < warmUp)
                continue;
            if (ms)
                (useForm ? formTimes : bareTimes).add(*ms);
            else
                ++missed;
        }
    }
    owner.kill();

    std::printf("clipboard change against a bare clipboard listener, %d interleaved pairs%s\n", repetitions,
                missed ? " (some changes were never seen)" : "");
    std::printf("%s\n", FigureLine("clipboard change to Zpracuj", "ms", 3).ratioAtMost(formTimes, bareTimes, 1.1).c_str());
    std::printf("%-30s mirvaklon %.3f .. %.3f ms, baseline %.3f .. %.3f ms (quartiles)\n", "", formTimes.quantile(0.25),
                formTimes.quantile(0.75), bareTimes.quantile(0.25), bareTimes.quantile(0.75));
    for (const QString &message : errors)
        std::printf("error box: %s\n", qPrintable(message));
    return missed || !errors.isEmpty() ? 1 : 0;
}
