// Start to tray icon, resident memory when idle and idle wake-ups of mirvaklon, each against a
// bare Qt tray program (bench_bare_tray) measured in the same run, runs interleaved. Run inside a
// desktop session with trayer as the tray host (scripts/bench.sh does).
//   bench_tray_start --program-dir DIR --bare PATH [--rounds N] [--idle-rounds N] [--idle-seconds S]
#include "ChildProcess.h"
#include "FigureLine.h"
#include "ProcStatus.h"
#include "Samples.h"
#include "TrayWatch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    fs::path programDir;
    fs::path bare;
    int rounds = 15;
    int idleRounds = 3;
    int idleSeconds = 10;
};

struct Variant {
    std::string name;
    std::vector<std::string> argv;
    Samples start;   // ms
    Samples rss;   // MiB
    Samples wakeUps;   // per idle period
};

// A throw-away program folder as a user unpacks it, with a company number stored so that no
// dialog opens at start.
fs::path makeProgramCopy(const fs::path &from)
{
    char pattern[] = "/tmp/mirvaklon-bench-XXXXXX";
    const char *made = mkdtemp(pattern);
    if (!made)
        return {};
    const fs::path to = made;
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive, error);   // the program and what lies beside it
    if (error || !fs::exists(to / "mirvaklon"))
        return {};
    std::ofstream(to / "mirvaklon.INI") << "[TForm4]\nEdit1_Text=12345679\n";
    return to;
}

// One start of a variant; false when the icon never came or the program ended early.
bool runOnce(TrayWatch &watch, Variant &variant, bool record, bool idle, const Options &options)
{
    ChildProcess child;
    const Clock::time_point spawned = Clock::now();
    const std::string error = child.start(variant.argv, {});
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    watch.expect(child.pid());
    const auto iconAt = watch.waitForIcon(spawned + std::chrono::seconds(20));
    if (!iconAt) {
        std::fprintf(stderr, "%s: no tray icon within 20 s (running: %s)\n", variant.name.c_str(),
                     child.running() ? "yes" : "no");
        return false;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (!child.running()) {
        std::fprintf(stderr, "%s ended by itself\n", variant.name.c_str());
        return false;
    }
    const ProcStatus status(child.pid());
    const auto rss = status.residentKiB();
    std::optional<long> wakeUps;
    if (idle) {
        const auto before = status.contextSwitches();
        std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
        const auto after = status.contextSwitches();
        if (before && after)
            wakeUps = *after - *before;
    }
    child.kill();
    // The next start begins with the tray host settled.
    watch.waitForIconGone(Clock::now() + std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    if (record) {
        variant.start.add(std::chrono::duration<double, std::milli>(*iconAt - spawned).count());
        if (rss)
            variant.rss.add(static_cast<double>(*rss) / 1024.0);
        if (wakeUps)
            variant.wakeUps.add(static_cast<double>(*wakeUps));
    }
    return true;
}

bool parse(int argc, char *argv[], Options &options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char *value = argv[i + 1];
        if (key == "--program-dir")
            options.programDir = value;
        else if (key == "--bare")
            options.bare = value;
        else if (key == "--rounds")
            options.rounds = std::atoi(value);
        else if (key == "--idle-rounds")
            options.idleRounds = std::atoi(value);
        else if (key == "--idle-seconds")
            options.idleSeconds = std::atoi(value);
        else
            return false;
    }
    return !options.programDir.empty() && !options.bare.empty() && options.rounds > 0;
}

}   // namespace

int main(int argc, char *argv[])
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --program-dir DIR --bare PATH [--rounds N] [--idle-rounds N] "
                     "[--idle-seconds S]\n",
                     argv[0]);
        return 2;
    }
    TrayWatch watch;
    if (!watch.error().empty()) {
        std::fprintf(stderr, "%s (run inside scripts/test-session.sh)\n", watch.error().c_str());
        return 1;
    }
    const fs::path copy = makeProgramCopy(options.programDir);
    if (copy.empty()) {
        std::fprintf(stderr, "cannot make a program folder copy\n");
        return 1;
    }

    Variant program{"mirvaklon", {(copy / "mirvaklon").string()}, {}, {}, {}};
    Variant bare{"bare tray", {options.bare.string()}, {}, {}, {}};
    int failures = 0;

    // One uncounted start each: files into the page cache, fonts into fontconfig's cache.
    runOnce(watch, bare, false, false, options);
    runOnce(watch, program, false, false, options);

    for (int round = 0; round < options.rounds; ++round) {
        const bool idle = round < options.idleRounds;
        // Alternate which one goes first, so neither always follows the other.
        Variant &first = round % 2 == 0 ? bare : program;
        Variant &second = round % 2 == 0 ? program : bare;
        failures += !runOnce(watch, first, true, idle, options);
        failures += !runOnce(watch, second, true, idle, options);
        std::fprintf(stderr, "\rround %d of %d", round + 1, options.rounds);
    }
    std::fprintf(stderr, "\n");
    fs::remove_all(copy);

    std::printf("tray shell against a bare Qt tray program, %d interleaved rounds%s\n", options.rounds,
                failures ? " (some runs failed, see above)" : "");
    std::printf(
        "%s\n",
        FigureLine("start to tray icon", "ms", 1).ratioAtMost(program.start, bare.start, 1.3).c_str());
    std::printf(
        "%s\n",
        FigureLine("resident memory when idle", "MiB", 1).ratioAtMost(program.rss, bare.rss, 1.3).c_str());
    const std::string idleName = "wake-ups in " + std::to_string(options.idleSeconds) + " s idle";
    std::printf("%s\n",
                FigureLine(idleName, "", 0).atMostBaselinePlus(program.wakeUps, bare.wakeUps, 2).c_str());
    return failures ? 1 : 0;
}
