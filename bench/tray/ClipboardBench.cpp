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

    // Where the time goes: when the notification arrived (connected first, so it runs before
    // either listener) and, for the form, when its clipboard handler began.
    std::optional<Clock::time_point> notifiedAt;
    std::optional<Clock::time_point> handlerAt;
    QObject stamp;
    QObject::connect(board, &QClipboard::dataChanged, &stamp, [&] {
        if (!notifiedAt)
            notifiedAt = Clock::now();
    });
    form.clpm->onChange = [&handlerAt, inner = form.clpm->onChange] {
        if (!handlerAt)
            handlerAt = Clock::now();
        inner();
    };
    struct Parts {
        Samples total, notify, queued, work;   // ms
    };
    auto between = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };

    // From the owner's claim to the handler's end; false when the change was never seen.
    auto measure = [&](bool useForm, int serial, Parts *parts) {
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
        notifiedAt.reset();
        handlerAt.reset();
        owner.writeLine(expected.toStdString());
        if (!seenAt)
            runEvents(3000, loop);
        const std::optional<std::string> claimed = owner.readLine(1000);
        if (useForm)
            form.clpm->disable();
        else
            QObject::disconnect(bare);
        if (!seenAt || !claimed || !notifiedAt || (useForm && !handlerAt))
            return false;
        if (parts) {
            const Clock::time_point claimedAt{std::chrono::nanoseconds(std::stoll(*claimed))};
            parts->total.add(between(claimedAt, *seenAt));
            parts->notify.add(between(claimedAt, *notifiedAt));
            if (useForm) {
                parts->queued.add(between(*notifiedAt, *handlerAt));
                parts->work.add(between(*handlerAt, *seenAt));
            } else {
                parts->work.add(between(*notifiedAt, *seenAt));
            }
        }
        return true;
    };

    Parts formParts;
    Parts bareParts;
    int missed = 0;
    const int warmUp = 10;
    for (int i = 0; i < warmUp + repetitions; ++i) {
        // Alternate which one goes first in each pair.
        for (const bool useForm : {i % 2 == 0, i % 2 != 0}) {
            Parts *parts = i < warmUp ? nullptr : useForm ? &formParts : &bareParts;
            if (!measure(useForm, 2 * i + useForm, parts) && parts)
                ++missed;
        }
    }
    // The form's handler step by step, as clpmChange takes it, after a fresh claim.
    Samples askText;
    Samples readText;
    for (int i = 0; i < repetitions; ++i) {
        runEvents(20, loop);
        notifiedAt.reset();
        owner.writeLine(companyNumber(3 * (warmUp + repetitions) + i).toStdString());
        while (!notifiedAt)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        owner.readLine(1000);
        const Clock::time_point before = Clock::now();
        const bool hasText = form.clpm->hasText();
        const Clock::time_point asked = Clock::now();
        const std::u16string text = form.clpm->text();
        if (hasText && !text.empty()) {
            askText.add(between(before, asked));
            readText.add(between(asked, Clock::now()));
        }
    }
    owner.kill();

    // Zpracuj alone, called directly: what the resolver adds to reading the clipboard. Each step
    // here also follows an idle pause: cold caches are part of the cost.
    Samples direct;
    for (int i = 0; i < repetitions; ++i) {
        runEvents(20, loop);
        expected = companyNumber(2 * (warmUp + repetitions) + i);
        seenAt.reset();
        const Clock::time_point before = Clock::now();
        form.Zpracuj(expected);
        if (seenAt)
            direct.add(between(before, *seenAt));
    }
    // One read of the settings file, as Zpracuj makes six (five switches and the display mode).
    Samples settingsRead;
    form.FormStorage1.setIniSection(QStringLiteral("TForm4"));
    for (int i = 0; i < repetitions; ++i) {
        runEvents(20, loop);
        const Clock::time_point before = Clock::now();
        const QString value = form.FormStorage1.ReadString(QStringLiteral("CheckBox2_Checked"), QString());
        if (value == QLatin1String("True"))
            settingsRead.add(between(before, Clock::now()));
    }
    form.FormStorage1.setIniSection(QString());

    const Samples &formTimes = formParts.total;
    const Samples &bareTimes = bareParts.total;

    std::printf("clipboard change against a bare clipboard listener, %d interleaved pairs%s\n", repetitions,
                missed ? " (some changes were never seen)" : "");
    std::printf("%s\n", FigureLine("clipboard change to Zpracuj", "ms", 3).ratioAtMost(formTimes, bareTimes, 1.1).c_str());
    std::printf("%-30s mirvaklon %.3f .. %.3f ms, baseline %.3f .. %.3f ms (quartiles)\n", "", formTimes.quantile(0.25),
                formTimes.quantile(0.75), bareTimes.quantile(0.25), bareTimes.quantile(0.75));
    std::printf("%-30s claim to dataChanged: mirvaklon %.3f ms, baseline %.3f ms\n", "  medians of the parts:",
                formParts.notify.median(), bareParts.notify.median());
    std::printf("%-30s dataChanged to the form's handler (posted): %.3f ms\n", "", formParts.queued.median());
    std::printf("%-30s handler to its end: mirvaklon (read text, Zpracuj) %.3f ms, baseline (read text) %.3f ms\n", "",
                formParts.work.median(), bareParts.work.median());
    std::printf("%-30s the form's handler alone: hasText %.3f ms, text %.3f ms, Zpracuj %.3f ms\n", "",
                askText.median(), readText.median(), direct.median());
    std::printf("%-30s one settings file read: %.3f ms (Zpracuj reads the file six times)\n", "", settingsRead.median());
    for (const QString &message : errors)
        std::printf("error box: %s\n", qPrintable(message));
    return missed || !errors.isEmpty() ? 1 : 0;
}
