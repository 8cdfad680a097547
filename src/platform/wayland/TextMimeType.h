#pragma once

#include "platform/x11/TextTarget.h"

#include <optional>
#include <span>
#include <string>

// Which of a Wayland offer's MIME types we ask for to get its text. Wayland programs name their
// text "text/plain;charset=utf-8" (some with another spelling of the parameter) and most also
// give X11's names; an X11 program's copy bridged by XWayland arrives under the MIME names the
// compositor made of its targets. The bytes are decoded as the X11 reader decodes the same
// kind of target (TextTarget), so a text reads the same on either backend.
class TextMimeType {
public:
    struct Choice {
        std::string mimeType;   // as the owner spelled it: that is what we ask for
        TextTarget::Kind kind;
    };

    // Nothing when the offer has no text.
    static std::optional<Choice> choose(std::span<const std::string> offered);

    // The kind of text a MIME type names; nothing for anything else.
    static std::optional<TextTarget::Kind> kindOf(const std::string &mimeType);
};
