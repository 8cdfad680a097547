#pragma once

#include <QStringView>
#include <optional>

// The integer rule of the settings file, as the Delphi accessors read it:
// - decimal: an optional "+" or "-", then one or more ASCII digits, within the 32-bit range;
// - hexadecimal: "0x" or "0X", then hex digits (leading zeros allowed) whose value fits in
//   32 bits, taken as a 32-bit pattern, so "0xFFFFFFFF" is -1. No sign before "0x".
// Anything else, blanks included, is no integer. Values read from the file have no outer blanks.
namespace IniInteger {

std::optional<int> parse(QStringView text);

}   // namespace IniInteger
