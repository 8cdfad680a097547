// A Wayland program that owns the clipboard, through the data-control protocol (no window and no
// focus needed), and answers reads of it as a real program does: the data written into the
// reader's pipe, which is then closed.
//   wayland_clip_owner [--bytes N | --text TEXT] [--type MIME]... [--mute]
//     --bytes N   a text of N bytes (the lines of ClipText.h)
//     --text T    that text
//     --latin1    the text in Latin-1 rather than UTF-8 (characters beyond it as "?")
//     --type M    a MIME type offered (repeatable; by default text/plain;charset=utf-8 and
//                 text/plain), all answered with the same bytes
//     --mute      takes the clipboard and never writes: each reader's pipe is held open
// Prints "ready" once the compositor has made it the clipboard's owner; after each read "done
// <bytes sent>", or "abandoned <bytes sent>" when the reader closed its end first. Ends when its
// standard input closes or another program takes the clipboard ("cancelled").
#include "ClipText.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

struct State {
    std::string data;
    bool mute = false;
    bool cancelled = false;
    std::vector<int> heldOpen;
    wl_seat *seat = nullptr;
    zwlr_data_control_manager_v1 *manager = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *state = static_cast<State *>(data);
    if (!state->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        state->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!state->manager && std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        state->manager = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}

const wl_registry_listener registryListener = {global, [](void *, wl_registry *, uint32_t) {}};

void send(void *data, zwlr_data_control_source_v1 *, const char *, int32_t fd)
{
    auto *state = static_cast<State *>(data);
    if (state->mute) {
        state->heldOpen.push_back(fd);
        return;
    }
    std::size_t sent = 0;
    bool abandoned = false;
    while (sent < state->data.size()) {
        const ssize_t n = write(fd, state->data.data() + sent, state->data.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            abandoned = true;
            break;
        }
        sent += std::size_t(n);
    }
    close(fd);
    std::printf("%s %zu\n", abandoned ? "abandoned" : "done", sent);
    std::fflush(stdout);
}

void cancelled(void *data, zwlr_data_control_source_v1 *)
{
    static_cast<State *>(data)->cancelled = true;
}

const zwlr_data_control_source_v1_listener sourceListener = {send, cancelled};

std::string toLatin1(const std::string &utf8)
{
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            latin1 += char(byte);
        } else if ((byte & 0xe0) == 0xc0 && i + 1 < utf8.size() && byte <= 0xc3) {
            latin1 += char(((byte & 0x1f) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
        } else {
            latin1 += '?';
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xc0) == 0x80)
                ++i;
        }
    }
    return latin1;
}

}   // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);   // a reader that closes early
    State state;
    std::vector<std::string> types;
    bool latin1 = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bytes" && i + 1 < argc)
            state.data = clipText(std::strtoull(argv[++i], nullptr, 10));
        else if (arg == "--text" && i + 1 < argc)
            state.data = argv[++i];
        else if (arg == "--type" && i + 1 < argc)
            types.emplace_back(argv[++i]);
        else if (arg == "--mute")
            state.mute = true;
        else if (arg == "--latin1")
            latin1 = true;
        else {
            std::fprintf(stderr, "wayland_clip_owner: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (latin1)
        state.data = toLatin1(state.data);
    if (types.empty())
        types = {"text/plain;charset=utf-8", "text/plain"};

    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_clip_owner: no compositor\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &state);
    wl_display_roundtrip(display);
    if (!state.seat || !state.manager) {
        std::fprintf(stderr, "wayland_clip_owner: the compositor has no data-control manager\n");
        return 1;
    }
    zwlr_data_control_device_v1 *device =
        zwlr_data_control_manager_v1_get_data_device(state.manager, state.seat);
    zwlr_data_control_source_v1 *source = zwlr_data_control_manager_v1_create_data_source(state.manager);
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, &state);
    for (const std::string &type : types)
        zwlr_data_control_source_v1_offer(source, type.c_str());
    zwlr_data_control_device_v1_set_selection(device, source);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);

    while (!state.cancelled) {
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        wl_display_flush(display);
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display);
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (wl_display_read_events(display) < 0)
                break;
        } else {
            wl_display_cancel_read(display);
        }
        wl_display_dispatch_pending(display);
        if (fds[1].revents) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    if (state.cancelled) {
        std::printf("cancelled\n");
        std::fflush(stdout);
    }
    for (int fd : state.heldOpen)
        close(fd);
    zwlr_data_control_source_v1_destroy(source);
    zwlr_data_control_device_v1_destroy(device);
    wl_display_disconnect(display);
    return 0;
}
