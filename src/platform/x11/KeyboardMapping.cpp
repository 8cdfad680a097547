#include "platform/x11/KeyboardMapping.h"

#include "platform/x11/XcbReply.h"

KeyboardMapping::KeyboardMapping(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    minKeycode_ = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    const auto keysCookie = xcb_get_keyboard_mapping(connection, setup->min_keycode, count);
    const auto modsCookie = xcb_get_modifier_mapping(connection);

    if (const auto reply = xcbReply(xcb_get_keyboard_mapping_reply(connection, keysCookie, nullptr))) {
        keysymsPerKeycode_ = reply->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
    }
    if (const auto reply = xcbReply(xcb_get_modifier_mapping_reply(connection, modsCookie, nullptr))) {
        keycodesPerModifier_ = reply->keycodes_per_modifier;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply.get());
        modifierKeycodes_.assign(codes, codes + xcb_get_modifier_mapping_keycodes_length(reply.get()));
    }
}

xcb_keycode_t KeyboardMapping::keycodeOf(xcb_keysym_t keysym) const
{
    if (keysym == 0 || keysymsPerKeycode_ == 0)
        return 0;
    const std::size_t keys = keysyms_.size() / keysymsPerKeycode_;
    for (int level = 0; level < keysymsPerKeycode_; ++level)
        for (std::size_t key = 0; key < keys; ++key)
            if (keysyms_[key * keysymsPerKeycode_ + level] == keysym)
                return static_cast<xcb_keycode_t>(minKeycode_ + key);
    return 0;
}

bool KeyboardMapping::keyCarries(xcb_keycode_t keycode, xcb_keysym_t keysym) const
{
    if (keycode < minKeycode_ || keysymsPerKeycode_ == 0)
        return false;
    const std::size_t first = std::size_t(keycode - minKeycode_) * keysymsPerKeycode_;
    for (int level = 0; level < keysymsPerKeycode_ && first + level < keysyms_.size(); ++level)
        if (keysyms_[first + level] == keysym)
            return true;
    return false;
}

std::uint16_t KeyboardMapping::modifierMaskOf(xcb_keysym_t keysym) const
{
    std::uint16_t mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < keycodesPerModifier_; ++i) {
            const std::size_t at = std::size_t(modifier) * keycodesPerModifier_ + i;
            if (at < modifierKeycodes_.size() && modifierKeycodes_[at] != 0 &&
                keyCarries(modifierKeycodes_[at], keysym))
                mask |= std::uint16_t(1u << modifier);
        }
    return mask;
}

KeyLevels KeyboardMapping::levelsOf(xcb_keycode_t keycode, unsigned group) const
{
    if (keycode < minKeycode_ || group > 1 || keysymsPerKeycode_ == 0)
        return {};
    const std::size_t first = std::size_t(keycode - minKeycode_) * keysymsPerKeycode_;
    if (first + keysymsPerKeycode_ > keysyms_.size())
        return {};
    auto column = [&](int at) { return at < keysymsPerKeycode_ ? keysyms_[first + at] : 0; };
    unsigned from = 2 * group;
    if (column(from) == 0 && column(from + 1) == 0)
        from = 0;
    return {column(from), column(from + 1)};
}
