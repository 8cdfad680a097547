/*
 * Ties GLib reference counts and error memory to C++ scope, so an early return leaks neither.
 */
#pragma once

#include <glib-object.h>
#include <memory>

// Owning references to GLib objects and errors.
struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

// A GError out-parameter that frees itself.
class GErrorSlot {
public:
    GErrorSlot() = default;
    GErrorSlot(const GErrorSlot &) = delete;
    GErrorSlot &operator=(const GErrorSlot &) = delete;
    ~GErrorSlot() { g_clear_error(&error_); }

    // GLib expects a null GError before a call, so the previous error is freed first; one slot can
    // serve several calls.
    GError **out()
    {
        g_clear_error(&error_);
        return &error_;
    }
    bool set() const { return error_ != nullptr; }

private:
    GError *error_ = nullptr;
};
