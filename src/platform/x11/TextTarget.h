#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Which of the owner's targets we ask for to get its text, and how its bytes become text: the
// choice QClipboard makes for the program's clipboard reads, so that a text reads the same as
// before the reading became our own.
class TextTarget {
public:
    // In order of preference.
    enum class Kind { Utf8String, String, Text, PlainUtf8, Plain, UriList };
    static constexpr std::array<const char *, 6> kNames = {
        "UTF8_STRING", "STRING", "TEXT", "text/plain;charset=utf-8", "text/plain", "text/uri-list"};

    // atoms: the atom of each name in kNames, in that order; offered: the owner's TARGETS.
    // Nothing when no text is offered.
    static std::optional<Kind> choose(std::span<const std::uint32_t, kNames.size()> atoms,
                                      std::span<const std::uint32_t> offered);

    // The text of a property's bytes as the owner gave them for the target. utf8Typed: the
    // property came back typed UTF8_STRING (what an owner usually answers for TEXT).
    static std::u16string decode(Kind kind, QByteArray bytes, bool utf8Typed);
};
