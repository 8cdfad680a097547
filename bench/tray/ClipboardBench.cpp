// Clipboard change to process() entered: the real main form (real X11 clipboard monitor) against a
// bare QClipboard::dataChanged listener that reads the text, in one process, taking turns. Another
// process (bench_clip_owner) takes the clipboard and reports when. The copied texts are words, so
// process()'s first visible step is its last: it reads the settings, finds no number and forgets the
// last one, which the tray menu's last-number entry shows at once. A company number would go on to
// show the preview window, which is not what this figure is about.
//   bench_clipboard [--repetitions N]
#include "FindChild.h"
#include "ChildProcess.h"
#include "FigureLine.h"
#include "Samples.h"

#include "app/TrayApplication.h"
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
#include <optional>

using Clock = std::chrono::steady_clock;

namespace {

double between(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Distinct texts that are no document number.
QString word(int serial)
{
    return QStringLiteral("slovo%1").arg(serial);
}

const QString kForgotten = QStringLiteral("poslední:");
const QString kMarker = QStringLiteral("poslední: -");

// Milliseconds from the owner's claim, per variant; the parts show where the time goes.
struct Parts {
    Samples total;   // to the end of the handler
    Samples notify;   // to QClipboard::dataChanged
    Samples posted;   // dataChanged to the form's handler
    Samples work;   // the handler: reading the text (and process())
};

// The form, the bare listener and the other program, with the times each change leaves.
class Rig {
public:
    explicit Rig(const QString &ini) :
        form(createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()),
             [ini] { return ini; }),
        board(QGuiApplication::clipboard())
    {
        watching = form.clipboardMonitor()->enabled();
        form.clipboardMonitor()->disable();
        QObject::connect(child<QAction>(&form, "Posledn1"), &QAction::changed, &anchor, [this] {
            if (!seenAt && awaitingForm && child<QAction>(&form, "Posledn1")->text() == kForgotten)
                seen();
        });
        // Connected before either listener, so it runs first.
        QObject::connect(board, &QClipboard::dataChanged, &anchor, [this] {
            if (!notifiedAt)
                notifiedAt = Clock::now();
        });
        form.clipboardMonitor()->onChange = [this, inner = form.clipboardMonitor()->onChange] {
            if (!handlerAt)
                handlerAt = Clock::now();
            inner();
        };
    }

    // Runs the event loop for ms, or until the awaited change was seen.
    void runEvents(int ms)
    {
        QEventLoop local;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &local, &QEventLoop::quit);
        timer.start(ms);
        loop = &local;
        local.exec();
        loop = nullptr;
    }

    // One change with one listener on; false when it was never seen.
    bool measure(bool useForm, int serial, Parts *parts)
    {
        QMetaObject::Connection bare;
        if (useForm) {
            form.clipboardMonitor()->enable();
        } else {
            bare = QObject::connect(board, &QClipboard::dataChanged, &anchor, [this] {
                if (!seenAt && board->text(QClipboard::Clipboard) == expected)
                    seen();
            });
        }
        // Each forgetting shows as a change of the entry: it starts from another caption.
        awaitingForm = false;
        child<QAction>(&form, "Posledn1")->setText(kMarker);
        runEvents(20);   // each change finds the program idle, as a user's copy does
        expected = word(serial);
        awaitingForm = useForm;
        seenAt.reset();
        notifiedAt.reset();
        handlerAt.reset();
        owner.writeLine(expected.toStdString());
        if (!seenAt)
            runEvents(3000);
        const std::optional<std::string> claimed = owner.readLine(1000);
        if (useForm)
            form.clipboardMonitor()->disable();
        else
            QObject::disconnect(bare);
        if (!seenAt || !claimed || !notifiedAt || (useForm && !handlerAt))
            return false;
        if (parts) {
            const Clock::time_point claimedAt{std::chrono::nanoseconds(std::stoll(*claimed))};
            parts->total.add(between(claimedAt, *seenAt));
            parts->notify.add(between(claimedAt, *notifiedAt));
            if (useForm)
                parts->posted.add(between(*notifiedAt, *handlerAt));
            parts->work.add(between(useForm ? *handlerAt : *notifiedAt, *seenAt));
        }
        return true;
    }

    // The form's handler step by step, as onClipboardChange takes it, after a fresh claim (nobody
    // listening), each after an idle pause: cold caches are part of the cost.
    void profileReads(int serial, Samples &readText)
    {
        runEvents(20);
        notifiedAt.reset();
        owner.writeLine(word(serial).toStdString());
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
        while (!notifiedAt && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        owner.readLine(1000);
        if (!notifiedAt)
            return;
        const Clock::time_point before = Clock::now();
        const std::optional<std::u16string> text = form.clipboardMonitor()->offeredText();
        if (text && !text->empty())
            readText.add(between(before, Clock::now()));
    }

    void profileProcess(int serial, Samples &direct)
    {
        awaitingForm = false;
        child<QAction>(&form, "Posledn1")->setText(kMarker);
        runEvents(20);
        expected = word(serial);
        awaitingForm = true;
        seenAt.reset();
        const Clock::time_point before = Clock::now();
        form.process(expected);
        if (seenAt)
            direct.add(between(before, *seenAt));
    }

    // One read of the settings file, as process() makes six (five switches and the display mode).
    void profileSettingsRead(Samples &read)
    {
        runEvents(20);
        const SettingsStore::Section dialog(form.settings(), QStringLiteral("TForm4"));
        const Clock::time_point before = Clock::now();
        const QString value = form.settings().readString(QStringLiteral("Edit1_Text"), QString());
        const Clock::time_point after = Clock::now();
        if (value == QLatin1String("12345679"))
            read.add(between(before, after));
    }

    TrayApplication form;
    QClipboard *board;
    ChildProcess owner;
    bool watching = false;

private:
    void seen()
    {
        seenAt = Clock::now();
        if (loop)
            loop->quit();
    }

    QObject anchor;
    QEventLoop *loop = nullptr;
    QString expected;
    bool awaitingForm = false;
    std::optional<Clock::time_point> seenAt;
    std::optional<Clock::time_point> notifiedAt;
    std::optional<Clock::time_point> handlerAt;
};

}   // namespace

int main(int argc, char *argv[])
{
    int repetitions = 300;
    if (argc == 3 && std::strcmp(argv[1], "--repetitions") == 0)
        repetitions = std::atoi(argv[2]);
    if (repetitions < 1 || repetitions > 20000) {
        std::fprintf(stderr, "usage: %s [--repetitions 1..20000]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display (run inside scripts/test-session.sh)\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // A company number is stored, so no dialog opens; the input box is off.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
    {
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("[TForm4]\r\nEdit1_Text=12345679\r\n");
    }
    // Errors are counted, never shown: a box would stall the run.
    QStringList errors;
    ErrorBox::setPresenter([&errors](const QString &message) { errors << message; });
    Rig rig(ini);
    if (!rig.watching) {
        std::fprintf(stderr, "the main form does not watch the clipboard\n");
        return 1;
    }
    const QString ownerPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_clip_owner"));
    if (const std::string error = rig.owner.start({ownerPath.toStdString()}, {true, true, false});
        !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    Parts form;
    Parts bare;
    int missed = 0;
    const int warmUp = 10;
    int serial = 0;
    for (int i = 0; i < warmUp + repetitions; ++i) {
        // Alternate which one goes first in each pair.
        for (const bool useForm : {i % 2 == 0, i % 2 != 0}) {
            Parts *parts = i < warmUp ? nullptr : useForm ? &form : &bare;
            if (!rig.measure(useForm, serial++, parts) && parts)
                ++missed;
        }
    }
    Samples readText;
    Samples direct;
    Samples settingsRead;
    for (int i = 0; i < repetitions; ++i)
        rig.profileReads(serial++, readText);
    rig.owner.kill();
    for (int i = 0; i < repetitions; ++i) {
        rig.profileProcess(serial++, direct);
        rig.profileSettingsRead(settingsRead);
    }

    std::printf("clipboard change against a bare clipboard listener, %d interleaved pairs%s\n", repetitions,
                missed ? " (some changes were never seen)" : "");
    std::printf(
        "%s\n",
        FigureLine("clipboard change to process", "ms", 3).ratioAtMost(form.total, bare.total, 1.1).c_str());
    std::printf("%-30s quartiles: mirvaklon %.3f .. %.3f ms, baseline %.3f .. %.3f ms\n", "",
                form.total.quantile(0.25), form.total.quantile(0.75), bare.total.quantile(0.25),
                bare.total.quantile(0.75));
    std::printf("%-30s claim to dataChanged: mirvaklon %.3f ms, baseline %.3f ms\n",
                "  medians of the parts:", form.notify.median(), bare.notify.median());
    std::printf("%-30s dataChanged to the form's handler (posted): %.3f ms\n", "", form.posted.median());
    std::printf(
        "%-30s handler to its end: mirvaklon (read text, process) %.3f ms, baseline (read text) %.3f ms\n",
        "", form.work.median(), bare.work.median());
    std::printf("%-30s the form's handler alone: reading the offered text %.3f ms, process %.3f ms\n", "",
                readText.median(), direct.median());
    std::printf("%-30s one settings file read: %.3f ms (process reads the file six times)\n", "",
                settingsRead.median());
    for (const QString &message : errors)
        std::printf("error box: %s\n", qPrintable(message));
    ErrorBox::setPresenter({});
    return missed || !errors.isEmpty() ? 1 : 0;
}
