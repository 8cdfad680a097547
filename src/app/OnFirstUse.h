#pragma once

#include "platform/FontSelection.h"

#include <functional>
#include <memory>

// A window made when it is first needed and kept from then on, so that a start which never needs
// it neither builds it nor loads what it draws with. A test may hand in a window of its own.
// Made by the program's own maker, get() never returns null.
template <class T>
class OnFirstUse {
public:
    using Maker = std::function<std::unique_ptr<T>()>;

    void setMaker(Maker make) { make_ = std::move(make); }
    void setExisting(T *object) { object_ = object; }

    // The window, made now if need be; null when there is neither a window nor a maker.
    T *get()
    {
        if (!object_ && make_) {
            // A window may measure its texts as it is made.
            FontSelection::keepFontsForOwnTexts();
            owned_ = make_();
            object_ = owned_.get();
        }
        return object_;
    }
    // The window only if it has been made.
    T *made() const { return object_; }

private:
    Maker make_;
    std::unique_ptr<T> owned_;
    T *object_ = nullptr;
};
