#include "platform/wayland/WaylandClipboardMonitor.h"

#include "core/AppError.h"
#include "platform/wayland/PipeTransfer.h"
#include "platform/wayland/TextMimeType.h"
#include "platform/x11/XcbReply.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// One bound for each read of an offer, and for the compositor's answers.
constexpr std::chrono::milliseconds kTimeout(1500);

// Whether the X server's CLIPBOARD belongs to a window of Qt's own connection: a copy in one of
// our windows, which the compositor offers on Wayland by asking our X connection for it.
bool ownX11Clipboard()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const xcb_atom_t selection = internAtom(c, "CLIPBOARD");
    if (selection == XCB_NONE)
        return false;
    const auto reply =
        xcbReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!reply || reply->owner == XCB_NONE)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    return (reply->owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

}   // namespace

std::unique_ptr<WaylandClipboardMonitor> WaylandClipboardMonitor::connect()
{
    std::unique_ptr<DataControlDevice> device = DataControlDevice::connect(kTimeout);
    if (!device)
        return nullptr;
    return std::unique_ptr<WaylandClipboardMonitor>(new WaylandClipboardMonitor(std::move(device)));
}

WaylandClipboardMonitor::WaylandClipboardMonitor(std::unique_ptr<DataControlDevice> device) :
    device_(std::move(device))
{
    device_->onSelection = [this] { changed(); };
}

WaylandClipboardMonitor::~WaylandClipboardMonitor() = default;

void WaylandClipboardMonitor::enable()
{
    enabled_ = true;
}

void WaylandClipboardMonitor::disable()
{
    enabled_ = false;
}

void WaylandClipboardMonitor::changed()
{
    if (!enabled_)
        return;
    // Posted, never run inside the Wayland dispatch: the handler may open modal dialogs, and it
    // reads the offer, which needs the connection.
    QMetaObject::invokeMethod(
        &calls_,
        [this] {
            if (enabled_ && onChange)
                onChange();
        },
        Qt::QueuedConnection);
}

bool WaylandClipboardMonitor::hasText() const
{
    return offeredText().has_value();
}

std::optional<std::u16string> WaylandClipboardMonitor::offeredText() const
{
    if (!device_->hasOffer() || device_->failed())
        return std::nullopt;   // the compositor gone: an offer it named can no longer be read
    // A copy in our own windows is offered by the compositor on our behalf, and it would ask our
    // X connection for the data while we wait for it: read it from Qt, as the X11 monitor does.
    QClipboard *board = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (board && board->ownsClipboard() && ownX11Clipboard()) {
        const QMimeData *data = board->mimeData(QClipboard::Clipboard);
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text().toStdU16String();
    }
    return readOffer();
}

std::optional<std::u16string> WaylandClipboardMonitor::readOffer() const
{
    const std::optional<TextMimeType::Choice> choice = TextMimeType::choose(device_->offeredMimeTypes());
    if (!choice)
        return std::nullopt;
    PipeTransfer transfer(PipeTransfer::Clock::now() + kTimeout);
    const std::optional<QByteArray> bytes = transfer.readAll(device_->receive(choice->mimeType));
    if (!bytes)
        return std::nullopt;
    return TextTarget::decode(choice->kind, *bytes, true);
}

std::u16string WaylandClipboardMonitor::text() const
{
    return offeredText().value_or(std::u16string());
}

void WaylandClipboardMonitor::empty()
{
    if (device_->failed())
        throw AppError(QStringLiteral("Cannot open clipboard: the connection to the compositor is lost"));
    if (!device_->empty(DataControlDevice::Clock::now() + kTimeout))
        throw AppError(QStringLiteral("Cannot open clipboard: the compositor does not answer"));
    // Our own copy stays on the X side, where the compositor found it, unless we give it up too;
    // the compositor's answer to that is an empty clipboard emptied again, which is no change.
    QClipboard *board = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (board && board->ownsClipboard())
        board->clear(QClipboard::Clipboard);
}
