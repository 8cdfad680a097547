// Focused-field capture figures, each against a baseline from the same run.
//  1. One capture (numberFromFocusedField through the AT-SPI reader, warm) of a field in front, against a
//     bare libatspi read of the same field: text, character count, caret and first selection
//     asked of an object found beforehand. Once for a GTK entry, once for a Qt line edit.
//  2. The hot-key handler of the real main form while the program in front is stopped (SIGSTOP),
//     against the capture's budget of 200 ms: at most 10 % more.
//   bench_capture [--repetitions N] [--hung-repetitions M]
#include "FindChild.h"
#include "CaptureTarget.h"
#include "FigureLine.h"
#include "Samples.h"

#include "app/TrayApplication.h"
#include "capture/NumberFromFocus.h"
#include "core/ErrorBox.h"
#include "platform/ClipboardMonitor.h"
#include "platform/HotKey.h"
#include "platform/atspi/AtspiFocusedTextReader.h"
#include "platform/atspi/CallBudget.h"
#include "platform/atspi/FocusSearch.h"
#include "platform/atspi/ProcessIds.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atspi/atspi.h>
#include <chrono>
#include <cstdio>
#include <cstring>

using Clock = std::chrono::steady_clock;
using Toolkit = CaptureTarget::Toolkit;

namespace {

double msSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// What a plain libatspi client asks to know a field's text, caret and selection.
bool bareRead(AtspiAccessible *object)
{
    atspi_set_timeout(800, 0);
    AtspiText *text = atspi_accessible_get_text_iface(object);
    if (!text)
        return false;
    const gint count = atspi_text_get_character_count(text, nullptr);
    gchar *content = atspi_text_get_text(text, 0, -1, nullptr);
    const gint caret = atspi_text_get_caret_offset(text, nullptr);
    if (atspi_text_get_n_selections(text, nullptr) > 0)
        g_free(atspi_text_get_selection(text, 0, nullptr));
    const bool ok = content && count >= 0 && caret >= 0 && std::strlen(content) > 0;
    g_free(content);
    g_object_unref(text);
    return ok;
}

// Capture against the bare read, taking turns and alternating which goes first.
bool compareReads(Toolkit toolkit, const char *widget, int repetitions)
{
    const char *label = toolkit == Toolkit::Qt ? "capture, Qt line edit" : "capture, GTK entry";
    // The reader exists first, as in the program, and hears the field gain the focus.
    AtspiFocusedTextReader reader;
    if (!reader.busAvailable()) {
        std::printf("%s: no accessibility bus\n", label);
        return false;
    }
    CaptureTarget target(toolkit, QString::fromLatin1(widget),
                         QStringLiteral("Faktura 2018|000123 zaplacena"));
    if (!target.ready()) {
        std::printf("%s: target not ready: %s\n", label, qPrintable(target.error()));
        return false;
    }
    // The bare read's object, found once and not timed.
    ProcessIds pids;
    CallBudget setup(std::chrono::milliseconds(2000));
    bool applicationFound = false;
    GRef<AtspiAccessible> object =
        FocusSearch(pids, setup).focusedObject(unsigned(target.pid()), applicationFound);
    if (!object) {
        std::printf("%s: focused field not found\n", label);
        return false;
    }
    // Warm both: the connection to the program, libatspi's caches.
    for (int i = 0; i < 5; ++i) {
        numberFromFocusedField(reader);
        bareRead(object.get());
    }
    if (numberFromFocusedField(reader) != QLatin1String("2018000123") || !bareRead(object.get())) {
        std::printf("%s: the reads do not see the field\n", label);
        return false;
    }

    Samples capture;
    Samples bare;
    for (int i = 0; i < repetitions; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool captureNow = (turn == 0) == (i % 2 == 0);
            const auto start = Clock::now();
            if (captureNow)
                numberFromFocusedField(reader);
            else
                bareRead(object.get());
            (captureNow ? capture : bare).add(msSince(start));
        }
        QCoreApplication::processEvents();
    }
    std::printf("%s\n", FigureLine(label, "ms", 2).ratioAtMost(capture, bare, 1.2).c_str());
    return true;
}

// The hot-key handler with a stopped program in front, against the budget.
bool hungHandler(Toolkit toolkit, const char *widget, int repetitions)
{
    const char *label =
        toolkit == Toolkit::Qt ? "hot key, stopped Qt program" : "hot key, stopped GTK program";
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("[TForm4]\r\nEdit1_Text=12345679\r\nRadioGroup3_ItemIndex=0\r\n");
    f.close();
    TrayApplication form(createClipboardMonitor(), std::make_unique<HotKey>(createHotKeyBackend()),
                         [ini] { return ini; });

    CaptureTarget target(toolkit, QString::fromLatin1(widget), QStringLiteral("Faktura 1234|5679"));
    if (!target.ready()) {
        std::printf("%s: target not ready: %s\n", label, qPrintable(target.error()));
        return false;
    }
    form.onHotKey();   // warm: the field is known and answered once
    target.stop();
    Samples handler;
    Samples budget;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        form.onHotKey();
        handler.add(msSince(start));
        budget.add(double(kCaptureBudget.count()));
        QCoreApplication::processEvents();
    }
    target.resume();
    if (child<QAction>(&form, "Posledn1")->text() != QStringLiteral("poslední:")) {
        std::printf("%s: the handler did not pass an empty text on\n", label);
        return false;
    }
    std::printf("%s\n", FigureLine(label, "ms", 1).ratioAtMost(handler, budget, 1.1).c_str());
    return true;
}

int intOption(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

}   // namespace

int main(int argc, char **argv)
{
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");   // our own widgets stay off the bus
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ErrorBox::setPresenter([](const QString &m) { std::printf("error box: %s\n", qPrintable(m)); });
    const int repetitions = intOption(argc, argv, "--repetitions", 200);
    const int hungRepetitions = intOption(argc, argv, "--hung-repetitions", 10);

    bool ok = true;
    ok = compareReads(Toolkit::Gtk, "entry", repetitions) && ok;
    ok = compareReads(Toolkit::Qt, "line", repetitions) && ok;
    ok = hungHandler(Toolkit::Gtk, "entry", hungRepetitions) && ok;
    ok = hungHandler(Toolkit::Qt, "line", hungRepetitions) && ok;
    return ok ? 0 : 1;
}
