#include "platform/wayland/DataControlDevice.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QtGlobal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <wayland-client.h>

const wl_registry_listener DataControlDevice::kRegistryListener = {
    &DataControlDevice::global,
    [](void *, wl_registry *, uint32_t) {},   // a seat going away ends the device in `finished`
};
const zwlr_data_control_device_v1_listener DataControlDevice::kDeviceListener = {
    &DataControlDevice::dataOffer, &DataControlDevice::selection, &DataControlDevice::finished};
const zwlr_data_control_offer_v1_listener DataControlDevice::kOfferListener = {&DataControlDevice::mimeType};

std::unique_ptr<DataControlDevice> DataControlDevice::connect(std::chrono::milliseconds timeout)
{
    // libwayland falls back to "wayland-0" without the variable: an X11 session has none.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    std::unique_ptr<DataControlDevice> device(new DataControlDevice(display));
    if (!device->bind(Clock::now() + timeout))
        return nullptr;
    return device;
}

DataControlDevice::DataControlDevice(wl_display *display) :
    display_(display), pump_(std::make_unique<WaylandEventPump>(display))
{}

DataControlDevice::~DataControlDevice()
{
    destroy(introduced_);
    destroy(current_);
    if (device_)
        zwlr_data_control_device_v1_destroy(device_);
    if (manager_)
        zwlr_data_control_manager_v1_destroy(manager_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (registry_)
        wl_registry_destroy(registry_);
    pump_.reset();
    wl_display_disconnect(display_);
}

// Two round trips: the globals, then the device's first selection (the clipboard as it is now,
// which is no change).
bool DataControlDevice::bind(Clock::time_point deadline)
{
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    if (!pump_->roundTrip(deadline) || !seat_ || !manager_)
        return false;
    device_ = zwlr_data_control_manager_v1_get_data_device(manager_, seat_);
    zwlr_data_control_device_v1_add_listener(device_, &kDeviceListener, this);
    if (!pump_->roundTrip(deadline))
        return false;
    bound_ = true;
    return true;
}

void DataControlDevice::global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                               uint32_t)
{
    auto *self = static_cast<DataControlDevice *>(data);
    // Version 1 of each: the seat is only named, and the primary selection (version 2 of the
    // manager) is not ours to watch.
    if (!self->seat_ && std::strcmp(interface, wl_seat_interface.name) == 0)
        self->seat_ = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!self->manager_ && std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        self->manager_ = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}

void DataControlDevice::destroy(Offer &offer)
{
    if (offer.offer)
        zwlr_data_control_offer_v1_destroy(offer.offer);
    offer = Offer();
}

void DataControlDevice::dataOffer(void *data, zwlr_data_control_device_v1 *,
                                  zwlr_data_control_offer_v1 *offer)
{
    auto *self = static_cast<DataControlDevice *>(data);
    destroy(self->introduced_);   // announced and never selected: nobody will name it now
    self->introduced_.offer = offer;
    zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, self);
}

void DataControlDevice::mimeType(void *data, zwlr_data_control_offer_v1 *offer, const char *type)
{
    auto *self = static_cast<DataControlDevice *>(data);
    if (offer == self->introduced_.offer)
        self->introduced_.mimeTypes.emplace_back(type);
}

void DataControlDevice::selection(void *data, zwlr_data_control_device_v1 *,
                                  zwlr_data_control_offer_v1 *offer)
{
    auto *self = static_cast<DataControlDevice *>(data);
    const bool wasEmpty = !self->current_.offer;
    Offer next;
    if (offer && offer == self->introduced_.offer) {
        next = std::move(self->introduced_);
        self->introduced_ = Offer();
    } else if (offer && offer == self->current_.offer) {
        next = std::move(self->current_);   // named again: still the same offer
        self->current_ = Offer();
    } else if (offer) {
        // Never announced to us: read nothing of it, but it is a change all the same.
        zwlr_data_control_offer_v1_destroy(offer);
    }
    destroy(self->current_);
    self->current_ = std::move(next);
    if (!self->bound_)
        return;   // the clipboard as we found it
    // Our own emptying, and an empty clipboard emptied again, change nothing.
    if (!offer && (self->emptying_ || wasEmpty))
        return;
    if (self->onSelection)
        self->onSelection();
}

void DataControlDevice::finished(void *data, zwlr_data_control_device_v1 *)
{
    auto *self = static_cast<DataControlDevice *>(data);
    destroy(self->introduced_);
    destroy(self->current_);
    zwlr_data_control_device_v1_destroy(self->device_);
    self->device_ = nullptr;
}

bool DataControlDevice::failed() const
{
    return pump_->failed() || !device_;
}

int DataControlDevice::receive(const std::string &mimeType)
{
    if (!current_.offer)
        return -1;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    zwlr_data_control_offer_v1_receive(current_.offer, mimeType.c_str(), ends[1]);
    // libwayland sends a copy of the descriptor with the request: ours goes at once, so the
    // owner's close is the end of the data.
    ::close(ends[1]);
    pump_->flush();
    return ends[0];
}

bool DataControlDevice::empty(Clock::time_point deadline)
{
    if (!device_)
        return false;
    zwlr_data_control_device_v1_set_selection(device_, nullptr);
    emptying_ = true;
    const bool done = pump_->roundTrip(deadline);
    emptying_ = false;
    return done;
}
