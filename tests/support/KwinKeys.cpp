// Types key combinations into a KWin Wayland session through its fake-input protocol, as a
// keyboard would: the keys of each argument pressed in order, then released in reverse.
//   kwin_keys ctrl+alt+o [more combinations...]
// Key names: ctrl, alt, shift, altgr, super, a-z, 0-9, f1-f12, enter, space. KWin grants the
// protocol only to programs whose desktop file names it (X-KDE-Wayland-Interfaces).
#include "fake-input-client-protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

// Set by the registry listener during main's first roundtrip. It stays null when the compositor
// announces no usable version, which main checks before sending a key.
org_kde_kwin_fake_input *fakeInput = nullptr;

void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    // Key requests exist in this protocol from version 4 on, so older offers are passed over.
    // Binding at exactly 4 works with newer compositors too, as a client may bind any version up
    // to the announced one.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void globalRemove(void *, wl_registry *, uint32_t)
{}

const wl_registry_listener kRegistryListener = {global, globalRemove};

// Linux input event codes (linux/input-event-codes.h) of the names above.
std::optional<uint32_t> keyCode(const std::string &name)
{
    static const std::map<std::string, uint32_t> named = {
        {"ctrl", 29},  {"alt", 56},   {"shift", 42}, {"altgr", 100}, {"super", 125},
        {"enter", 28}, {"space", 57}, {"f11", 87},   {"f12", 88},
    };
    // Names with codes outside the regular runs are looked up first; f11 and f12 must be here
    // because their codes do not follow on from f10.
    if (const auto it = named.find(name); it != named.end())
        return it->second;
    // Codes run consecutively along each keyboard row, so a key is its row's first code plus its
    // position. For "o", position 8 in the second row gives 16 + 8 = 24. The digits start at 1
    // because 0 sits at the row's right end.
    static const char *const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint32_t rowStarts[] = {2, 16, 30, 44};
    if (name.size() == 1)
        for (int row = 0; row < 4; ++row)
            if (const char *at = std::strchr(rows[row], name[0]))
                return rowStarts[row] + static_cast<uint32_t>(at - rows[row]);
    if (name.size() >= 2 && name[0] == 'f') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 10)
            return 58 + static_cast<uint32_t>(n);   // F1 is 59
    }
    return std::nullopt;
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ctrl+alt+o [...]\n", argv[0]);
        return 2;
    }
    // All arguments are translated before connecting, so an unknown key name ends the program with
    // nothing typed.
    std::vector<std::vector<uint32_t>> combinations;
    for (int i = 1; i < argc; ++i) {
        std::vector<uint32_t> keys;
        std::istringstream parts(argv[i]);
        for (std::string part; std::getline(parts, part, '+');) {
            const auto code = keyCode(part);
            if (!code) {
                std::fprintf(stderr, "%s: unknown key \"%s\"\n", argv[0], part.c_str());
                return 2;
            }
            keys.push_back(*code);
        }
        combinations.push_back(keys);
    }

    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: no Wayland display\n", argv[0]);
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    // The compositor announces its globals in answer to the registry request; once this roundtrip
    // returns, the listener has seen them and fakeInput is settled.
    wl_display_roundtrip(display);
    if (!fakeInput) {
        std::fprintf(stderr, "%s: the compositor offers no fake input (version 4) to this program\n",
                     argv[0]);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "mirvaklon tests", "key presses of the desktop tests");
    wl_display_roundtrip(display);
    for (const auto &keys : combinations) {
        for (const uint32_t key : keys) {
            org_kde_kwin_fake_input_keyboard_key(fakeInput, key, WL_KEYBOARD_KEY_STATE_PRESSED);
            // The roundtrip sends the key and waits until the compositor has handled the request;
            // the pause then spaces the keys out.
            wl_display_roundtrip(display);
            usleep(30 * 1000);
        }
        // Modifiers come first in a combination and so are let go last: ctrl+alt+o releases o,
        // then alt, then ctrl.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            org_kde_kwin_fake_input_keyboard_key(fakeInput, *it, WL_KEYBOARD_KEY_STATE_RELEASED);
            wl_display_roundtrip(display);
            usleep(30 * 1000);
        }
    }
    // A protocol error (the interface refused us) shows here.
    const int error = wl_display_roundtrip(display) < 0 ? wl_display_get_error(display) : 0;
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (error) {
        std::fprintf(stderr, "%s: the compositor ended the connection (error %d)\n", argv[0], error);
        return 1;
    }
    return 0;
}
