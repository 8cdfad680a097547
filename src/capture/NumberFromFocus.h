#pragma once

#include <QString>
#include <chrono>

class FocusedTextReader;

// The time one capture may take: a program in front that does not answer by then counts as a
// control with no text.
inline constexpr std::chrono::milliseconds kCaptureBudget{200};

// The digits at the caret, or the first run of digits in the selection, of the focused control of
// the program in front. The control's text T is taken up to its first zero character and at most
// 65534 UTF-16 units (what a control asked for 65535 characters with the terminating zero gives);
// then the digit-run rule numberInText applies. Never fails: no control, a control that does not
// answer in time or a password field give an empty text.
QString numberFromFocusedField(FocusedTextReader &reader, std::chrono::milliseconds budget = kCaptureBudget);
