#include "platform/HotKey.h"

HotKey::HotKey(std::unique_ptr<HotKeyBackend> backend) : backend_(std::move(backend))
{
    backend_->onPressed = [this] {
        if (active_ && onHotKey)
            onHotKey();
    };
    backend_->onGrantChanged = [this](bool granted) {
        if (active_)
            granted_ = granted;
    };
}

HotKey::~HotKey()
{
    deactivate();
    backend_->onPressed = nullptr;
    backend_->onGrantChanged = nullptr;
}

void HotKey::setCode(std::uint16_t code)
{
    if (code == code_)
        return;
    if (!active_) {
        code_ = code;
        return;
    }
    deactivate();
    code_ = code;
    activate();
}

void HotKey::activate()
{
    if (active_)
        return;
    active_ = true;
    // Asked anew at every activation, so a combination another program gave up in the
    // meantime is taken then.
    granted_ = backend_->grab(code_);
}

void HotKey::deactivate()
{
    if (!active_)
        return;
    backend_->ungrab();
    active_ = false;
    granted_ = false;
}
