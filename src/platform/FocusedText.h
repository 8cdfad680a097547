#pragma once

#include <chrono>
#include <memory>
#include <string>

// The text and selection of the focused control of the program in front. Offsets are UTF-16
// code units of text, end exclusive; selStart == selEnd is a caret (or no selection at all,
// which counts as 0, 0).
struct FocusedText {
    std::u16string text;
    int selStart = 0;
    int selEnd = 0;
};

// Reads the focused control of the foreground window. Plain C++ so that a Win32 backend
// (thread-input attachment, WM_GETTEXT, EM_GETSEL) needs no Qt.
class FocusedTextReader {
public:
    virtual ~FocusedTextReader() = default;
    // Never fails and never blocks much longer than budget: no foreground window, no focused
    // control, a control that does not answer in time and a password field all give an empty
    // text. A control that is no text field gives its name and no selection.
    virtual FocusedText read(std::chrono::milliseconds budget) = 0;
};

// The platform's reader; call it with the application object already in place.
std::unique_ptr<FocusedTextReader> createFocusedTextReader();
