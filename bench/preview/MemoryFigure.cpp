/*
 * Measures the resident memory of a separately started program three times a round: idle, shortly
 * after its preview window appears, and once that has settled. Each round works in a fresh copy of
 * the program folder with its own settings, and a helper process copies the invoice number that
 * brings the window up. The readings of all rounds are gathered and printed at the end, followed
 * by the desktop's details.
 */
#include "MemoryFigure.h"

#include "BenchOptions.h"
#include "ChildProcess.h"
#include "DesktopInfo.h"
#include "FigureLine.h"
#include "ProcStatus.h"
#include "Samples.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Copies the tree recursively and stops at the first failure, leaving what was copied so far.
// QFile::copy does not overwrite, so the target must not already hold files of the same names.
bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// xdotool prints the ids of visible windows whose title is exactly Form3. No match gives empty
// output and so false, as does an xdotool that cannot be started.
bool previewShown()
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Form3$")});
    p.waitForFinished(5000);
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}   // namespace

// The return value says only that the measuring ran through; the size of the figures does not
// affect it.
bool memoryFigure(const BenchOptions &options)
{
    // The current year followed by 000123: in 2025 this is 2025000123.
    const std::string invoice = QString::number(QDate::currentDate().year()).toStdString() + "000123";
    Samples idle, preview, held;
    // A quarter of the rounds, but at least three: 20 rounds give 5 here, 8 give 3.
    for (int round = 0; round < std::max(3, options.rounds / 4); ++round) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("program"));
        if (!copyFolder(options.programDir, folder))
            return false;
        // Copies of these files may have come along from the program folder; without them each
        // round starts from the same state.
        for (const char *written : {"fa.pdf", "obj.pdf", "sml.pdf", "mirvaklon.INI"})
            QFile::remove(folder + QLatin1Char('/') + QLatin1String(written));
        QFile ini(folder + QStringLiteral("/mirvaklon.INI"));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(options.invoiceSettings()) < 0)
            return false;
        // Closing flushes the buffered settings to disk before the program starts and reads them.
        ini.close();

        ChildProcess program;
        if (const std::string e = program.start({(folder + QStringLiteral("/mirvaklon")).toStdString()}, {});
            !e.empty()) {
            std::fprintf(stderr, "memory figure: %s\n", e.c_str());
            return false;
        }
        // The idle reading has to come before the number is copied, as it is the base the preview
        // is compared with.
        sleepMs(3000);
        const std::optional<long> idleKiB = ProcStatus(program.pid()).residentKiB();

        ChildProcess owner;
        owner.start({options.clipOwner.toStdString()}, {true, true, true});
        owner.writeLine(invoice);
        bool shown = false;
        // Up to 100 looks with 50 ms between them, so about 5 seconds plus the time xdotool itself
        // takes.
        for (int i = 0; i < 100 && !(shown = previewShown()); ++i)
            sleepMs(50);
        // The page painted, its image still held by the view (it lets it go a second after the
        // last paint), then everything settled.
        sleepMs(300);
        const std::optional<long> heldKiB = ProcStatus(program.pid()).residentKiB();
        sleepMs(1700);
        // Taken 300 + 1700 ms, about 2 seconds, after the window was seen.
        const std::optional<long> previewKiB = ProcStatus(program.pid()).residentKiB();
        // A reading is empty when the process's status gave no value; a round with a gap ends the
        // whole figure instead of entering the medians.
        if (!shown || !idleKiB || !previewKiB || !heldKiB) {
            std::fprintf(stderr, "memory figure: the preview window did not appear\n");
            return false;
        }
        idle.add(*idleKiB / 1024.0);
        preview.add(*previewKiB / 1024.0);
        held.add(*heldKiB / 1024.0);
        program.kill();
        sleepMs(500);
    }
    std::printf("%s\n",
                FigureLine("resident memory, PDF preview", "MB", 1).ratioAtMost(preview, idle, 1.5).c_str());
    std::printf("  with the page image still held (0.3 s after the window appeared): %.1f MB, %.2f of idle\n",
                held.median(), held.median() / idle.median());
    std::printf("%s\n", desktopInfo().c_str());
    return true;
}
