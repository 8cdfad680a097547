// Another program that owns the CLIPBOARD selection with a text of a given size and answers
// conversions as real programs do: TARGETS, then the text in one property, or incrementally
// (INCR) in chunks, each written when the requestor has deleted the one before.
//   clip_owner <bytes> [--incr | --plain] [--hint N] [--chunk N] [--mute]
//     --incr / --plain  always / never incrementally; by default above 256 KiB, as a program
//                       does whose requests have a size limit
//     --hint N          the size it announces for an incremental transfer (a lower bound that
//                       may be anything; by default the true size)
//     --chunk N         bytes per chunk (64 KiB)
//     --mute            takes the selection and never answers
// Prints "ready" once it owns the selection; after each text transfer "done <bytes sent>", or
// "abandoned <bytes sent>" when the requestor's window went away before the end. Ends when its
// standard input closes or it loses the selection.
#include "ClipText.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "XcbSelection.h"

namespace {

xcb_connection_t *c = nullptr;

xcb_atom_t atom(const char *name)
{
    return internAtom(c, name);
}

struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    std::size_t sent = 0;
    bool ended = false;   // the closing zero-length chunk is written
};

struct Options {
    std::size_t bytes = 0;
    int incremental = -1;   // -1: by size
    std::uint32_t hint = 0;
    bool hintGiven = false;
    std::size_t chunk = 64 * 1024;
    bool mute = false;
};

Options options;
std::string text;
std::vector<Transfer> transfers;
xcb_atom_t clipboard, targets, incr, utf8, textAtom;

void report(const char *what, std::size_t sent)
{
    std::printf("%s %zu\n", what, sent);
    std::fflush(stdout);
}

void notify(const xcb_selection_request_event_t *request, xcb_atom_t property)
{
    notifyRequestor(c, request, property);
}

void answer(const xcb_selection_request_event_t *request)
{
    const xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
    if (request->target == targets) {
        const xcb_atom_t offered[] = {targets, utf8, XCB_ATOM_STRING, textAtom};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 4,
                            offered);
        notify(request, property);
        return;
    }
    if (request->target != utf8 && request->target != XCB_ATOM_STRING && request->target != textAtom) {
        notify(request, XCB_NONE);
        return;
    }
    const xcb_atom_t type = request->target == textAtom ? utf8 : request->target;
    const bool incremental =
        options.incremental == 1 || (options.incremental == -1 && text.size() > 256 * 1024);
    if (!incremental) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, type, 8,
                            std::uint32_t(text.size()), text.data());
        notify(request, property);
        report("done", text.size());
        return;
    }
    // Chunks follow the requestor's deletions; a window that goes away ends the transfer.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, request->requestor, XCB_CW_EVENT_MASK, &mask);
    const std::uint32_t hint = options.hintGiven ? options.hint : std::uint32_t(text.size());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, incr, 32, 1, &hint);
    notify(request, property);
    transfers.push_back({request->requestor, property, type});
}

void nextChunk(Transfer &t)
{
    if (t.ended) {
        report("done", t.sent);
        t.requestor = XCB_NONE;
        return;
    }
    const std::size_t n = std::min(options.chunk, text.size() - t.sent);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, std::uint32_t(n),
                        text.data() + t.sent);
    t.sent += n;
    t.ended = n == 0;
}

void dropTransfersOf(xcb_window_t window)
{
    for (Transfer &t : transfers)
        if (t.requestor == window) {
            report("abandoned", t.sent);
            t.requestor = XCB_NONE;
        }
}

void handle(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7f) {
    case 0:   // an error: a requestor's window that is gone
        dropTransfersOf(reinterpret_cast<const xcb_generic_error_t *>(event)->resource_id);
        break;
    case XCB_SELECTION_REQUEST:
        if (!options.mute)
            answer(reinterpret_cast<const xcb_selection_request_event_t *>(event));
        break;
    case XCB_SELECTION_CLEAR: std::exit(0);
    case XCB_DESTROY_NOTIFY:
        dropTransfersOf(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (p->state != XCB_PROPERTY_DELETE)
            break;
        for (Transfer &t : transfers)
            if (t.requestor == p->window && t.property == p->atom) {
                nextChunk(t);
                break;
            }
        break;
    }
    default: break;
    }
    std::erase_if(transfers, [](const Transfer &t) { return t.requestor == XCB_NONE; });
}

bool parse(int argc, char **argv)
{
    if (argc < 2)
        return false;
    options.bytes = std::strtoull(argv[1], nullptr, 10);
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--incr")
            options.incremental = 1;
        else if (a == "--plain")
            options.incremental = 0;
        else if (a == "--mute")
            options.mute = true;
        else if (a == "--hint" && i + 1 < argc) {
            options.hint = std::uint32_t(std::strtoul(argv[++i], nullptr, 10));
            options.hintGiven = true;
        } else if (a == "--chunk" && i + 1 < argc)
            options.chunk = std::strtoull(argv[++i], nullptr, 10);
        else
            return false;
    }
    return options.chunk > 0;
}

}   // namespace

int main(int argc, char **argv)
{
    if (!parse(argc, argv)) {
        std::fprintf(stderr,
                     "usage: clip_owner <bytes> [--incr | --plain] [--hint N] [--chunk N] [--mute]\n");
        return 2;
    }
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    clipboard = atom("CLIPBOARD");
    targets = atom("TARGETS");
    incr = atom("INCR");
    utf8 = atom("UTF8_STRING");
    textAtom = atom("TEXT");
    text = clipText(options.bytes);

    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns) {
        std::fprintf(stderr, "did not get the selection\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            handle(event);
            std::free(event);
        }
        xcb_flush(c);
        if (xcb_connection_has_error(c))
            return 1;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return 1;
        if (fds[0].revents) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                return 0;
        }
    }
}
