// A separate process for the platform tests. Prints one line, then waits until its standard
// input closes (or it is killed).
//   grab <keysym> <modifier mask> [numlock]  holds the combination as its own X client: "grabbed" or "refused"
//   snatch <keysym> <modifier mask> <ms>       prints "ready", tries to grab the combination again and
//                                             again for ms milliseconds: "snatched" at the first success, else "never"
//   instance                                  enters the single-instance lock: "1" or "0"
//   instance-spawn                            enters it, starts "sleep 60", prints "1 <pid>" and ends at once
#include "platform/SingleInstance.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <unistd.h>

extern char **environ;

namespace {

bool refused = false;

int onError(Display *, XErrorEvent *error)
{
    if (error->error_code == BadAccess)
        refused = true;
    return 0;
}

void waitForStdinToClose()
{
    char buffer[64];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
}

unsigned numLockMask(Display *display)
{
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap *map = XGetModifierMapping(display);
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (numLock != 0 && map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                mask |= 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

// The display with our error handler, which notes a refused grab.
Display *openDisplay()
{
    Display *display = XOpenDisplay(nullptr);
    if (display)
        XSetErrorHandler(onError);
    return display;
}

// Grabs the key with the modifiers on the root window; false when another client holds it.
bool grabKey(Display *display, KeyCode key, unsigned modifiers)
{
    refused = false;
    XGrabKey(display, key, modifiers, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    return !refused;
}

int grab(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    Display *display = openDisplay();
    if (!display)
        return 2;
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[2]));
    unsigned modifiers = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 0));
    if (argc > 4 && std::strcmp(argv[4], "numlock") == 0)
        modifiers |= numLockMask(display);
    std::printf("%s\n", grabKey(display, key, modifiers) ? "grabbed" : "refused");
    std::fflush(stdout);
    waitForStdinToClose();
    XCloseDisplay(display);
    return 0;
}

int snatch(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    Display *display = openDisplay();
    if (!display)
        return 2;
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[2]));
    const unsigned modifiers = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 0));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[4]));
    std::printf("ready\n");
    std::fflush(stdout);
    bool snatched = false;
    while (!snatched && std::chrono::steady_clock::now() < until)
        snatched = grabKey(display, key, modifiers);
    std::printf("%s\n", snatched ? "snatched" : "never");
    std::fflush(stdout);
    XCloseDisplay(display);
    return 0;
}

int instance(bool spawnChild)
{
    SingleInstance lock;
    const bool entered = lock.acquire("/proc/self/exe");
    if (!spawnChild) {
        std::printf("%d\n", entered ? 1 : 0);
        std::fflush(stdout);
        waitForStdinToClose();
        return 0;
    }
    pid_t child = 0;
    char sleep[] = "sleep", seconds[] = "60";
    char *args[] = {sleep, seconds, nullptr};
    if (posix_spawnp(&child, "sleep", nullptr, nullptr, args, environ) != 0)
        return 2;
    std::printf("%d %d\n", entered ? 1 : 0, static_cast<int>(child));
    std::fflush(stdout);
    return 0;
}

}   // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "grab")
        return grab(argc, argv);
    if (mode == "snatch")
        return snatch(argc, argv);
    if (mode == "instance")
        return instance(false);
    if (mode == "instance-spawn")
        return instance(true);
    std::fprintf(stderr,
                 "usage: %s grab <keysym> <mask> [numlock] | snatch <keysym> <mask> <ms> | instance | "
                 "instance-spawn\n",
                 argv[0]);
    return 2;
}
