#include "platform/x11/X11ClipboardMonitor.h"

#include "core/AppError.h"
#include "platform/x11/XcbReply.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard *clipboard()
{
    return qGuiApp ? QGuiApplication::clipboard() : nullptr;
}

xcb_window_t clipboardOwner(xcb_connection_t *c, xcb_atom_t selection)
{
    const auto reply =
        xcbReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply ? reply->owner : XCB_NONE;
}

}   // namespace

X11ClipboardMonitor::X11ClipboardMonitor() = default;

X11ClipboardMonitor::~X11ClipboardMonitor()
{
    QObject::disconnect(connection_);
}

void X11ClipboardMonitor::enable()
{
    if (enabled_)
        return;
    QClipboard *board = clipboard();
    if (!board)
        return;
    connection_ = QObject::connect(board, &QClipboard::dataChanged, &calls_, [this] { changed(); });
    enabled_ = true;
}

void X11ClipboardMonitor::disable()
{
    if (!enabled_)
        return;
    QObject::disconnect(connection_);
    enabled_ = false;
}

void X11ClipboardMonitor::changed()
{
    if (emptying_)
        return;   // our own emptying offers nothing to read
    // Posted, never run inside X event dispatch: the handler may open modal dialogs.
    QMetaObject::invokeMethod(
        &calls_,
        [this] {
            if (enabled_ && onChange)
                onChange();
        },
        Qt::QueuedConnection);
}

bool X11ClipboardMonitor::hasText() const
{
    return offeredText().has_value();
}

// Another program's text is read by our own conversions (SelectionReader), which drop an offer
// over the limit unread and give up on an owner that does not answer; QClipboard would read any
// amount, and wait up to five seconds for each part of it. Our own offer is in this process:
// QClipboard hands it over without asking the X server.
std::optional<std::u16string> X11ClipboardMonitor::offeredText() const
{
    QClipboard *board = clipboard();
    if (!board)
        return std::nullopt;
    if (board->ownsClipboard()) {
        const QMimeData *data = board->mimeData(QClipboard::Clipboard);
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text().toStdU16String();
    }
    return reader_.clipboardText();
}

std::u16string X11ClipboardMonitor::text() const
{
    return offeredText().value_or(std::u16string());
}

void X11ClipboardMonitor::empty()
{
    QClipboard *board = clipboard();
    if (!board)
        throw AppError(QStringLiteral("Cannot open clipboard: no clipboard is available"));
    if (board->ownsClipboard()) {
        emptying_ = true;
        board->clear(QClipboard::Clipboard);
        emptying_ = false;
    } else {
        giveUpForeignOwner();
    }
}

// Another program's offer. QClipboard::clear() would date the change with the time of the last
// event Qt has read, and the server ignores a change dated before the owner's own claim: text
// copied just before our start would stay. CurrentTime always takes.
void X11ClipboardMonitor::giveUpForeignOwner()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_atom_t selection = internAtom(c, "CLIPBOARD");
    if (selection == XCB_NONE)
        throw AppError(QStringLiteral("Cannot open clipboard: the X server does not answer"));
    if (clipboardOwner(c, selection) == XCB_NONE)
        return;
    // An owner that comes after this is a new copy, reported like any other.
    xcb_set_selection_owner(c, XCB_NONE, selection, XCB_CURRENT_TIME);
    clipboardOwner(c, selection);   // a round trip: the server has done it when we return
}
