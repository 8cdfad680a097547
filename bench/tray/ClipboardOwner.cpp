// Another program that copies text: for each line on standard input it takes the CLIPBOARD
// selection with that line as its text and writes the steady-clock time (nanoseconds) at which
// it did so; then it answers requests for the text until the next line. Ends at the end of input.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Set once by main() before atom() and answer() use it.
xcb_connection_t *c = nullptr;

// Waits for the server's reply; a failed request gives XCB_NONE.
xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

struct Atoms {
    xcb_atom_t clipboard, targets, utf8, text, plain, plainUtf8;
};

// Stores the reply as a property on the requestor's window and only then sends the notify event,
// because the requestor reads the property when that event arrives.
void answer(const xcb_selection_request_event_t *request, const Atoms &atoms, const std::string &text)
{
    // Obsolete requestors name no property: the target stands for it.
    const xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
    bool given = true;
    if (request->target == atoms.targets) {
        const xcb_atom_t offered[] = {atoms.targets,   atoms.utf8, atoms.plainUtf8,
                                      XCB_ATOM_STRING, atoms.text, atoms.plain};
        // The length counts items of the given format, not bytes: six 32-bit atoms here, single
        // bytes for the text below.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                            sizeof offered / sizeof offered[0], offered);
    } else if (request->target == atoms.utf8 || request->target == atoms.plainUtf8 ||
               request->target == XCB_ATOM_STRING || request->target == atoms.text ||
               request->target == atoms.plain) {
        // The texts sent here are digits: the same bytes in every one of these encodings.
        const xcb_atom_t type = request->target == atoms.text ? atoms.utf8 : request->target;
        // TEXT leaves the encoding to the owner, so that reply is typed UTF8_STRING; the other
        // targets come back as their own type.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, type, 8,
                            static_cast<uint32_t>(text.size()), text.data());
    } else {
        // A notify without a property tells the requestor that the conversion was refused, so it
        // need not wait for data.
        given = false;
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = given ? property : XCB_NONE;
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&notify));
    xcb_flush(c);
}

}   // namespace

int main()
{
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The iterator starts at screen 0, so display :0.1 takes one step.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t window = xcb_generate_id(c);
    // A selection needs a window as its owner; this one is never mapped.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const Atoms atoms{atom("CLIPBOARD"), atom("TARGETS"),    atom("UTF8_STRING"),
                      atom("TEXT"),      atom("text/plain"), atom("text/plain;charset=utf-8")};
    xcb_flush(c);

    std::string text;
    std::string input;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        // A hangup also sets revents; the read then returns 0 and the program ends.
        if (fds[0].revents) {
            char chunk[256];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0)
                return 0;
            input.append(chunk, static_cast<size_t>(n));
            // One read may hold several lines or part of one: "a", "b" and an unfinished "c" make
            // two claims and leave "c" in input. Requests wait until this loop is done, so they
            // get the last text.
            for (size_t newline; (newline = input.find('\n')) != std::string::npos;) {
                text = input.substr(0, newline);
                input.erase(0, newline + 1);
                // Taken before the claim is sent, so the time the claim itself needs counts in the
                // measured interval.
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                xcb_set_selection_owner(c, window, atoms.clipboard, XCB_CURRENT_TIME);
                xcb_flush(c);
                std::printf("%lld\n", static_cast<long long>(
                                          std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                // Standard output is fully buffered on a pipe, so without the flush the reader
                // would wait for its line in vain.
                std::fflush(stdout);
            }
        }
        // Runs after input too: Xlib-style polling of the descriptor misses events that xcb has
        // already read into its own queue.
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            // The top bit marks events sent by another client; masking it turns 158 into 30, the
            // selection request.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(reinterpret_cast<const xcb_selection_request_event_t *>(event), atoms, text);
            std::free(event);
        }
        // A lost connection yields no more events, and the loop would spin on its descriptor.
        if (xcb_connection_has_error(c))
            return 1;
    }
}
