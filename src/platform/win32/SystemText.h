#pragma once

#include <string>

// Text conversions the Win32 backends share. wchar_t is UTF-16 on Windows, so std::wstring and
// std::u16string hold the same units.
namespace SystemText {

std::string toUtf8(const std::wstring &text);
std::wstring fromUtf8(const std::string &text);
std::u16string toU16(const std::wstring &text);
std::wstring fromU16(const std::u16string &text);

// The system's message for an error code (FormatMessageW), without the trailing line break;
// "error <code>" when the system has none.
std::string errorMessage(unsigned long code);

}   // namespace SystemText
