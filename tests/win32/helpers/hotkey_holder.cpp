// Another program that wants the same combination: hotkey_holder <code>
// Registers the code as our backend does, prints "granted" or "refused", then "pressed" for each
// press it receives, until stdin ends.
#include "helpers/HelperIo.h"
#include "platform/win32/Win32HotKeyBackend.h"

#include <string>

int main()
{
    const auto args = HelperIo::arguments();
    if (args.empty())
        return 2;
    Win32HotKeyBackend backend;
    backend.onPressed = [] { HelperIo::say("pressed"); };
    HelperIo::say(backend.grab(static_cast<std::uint16_t>(std::stoul(args[0]))) ? "granted" : "refused");
    HelperIo::watchStdin([](const std::string &) {});
    return HelperIo::messageLoop();
}
