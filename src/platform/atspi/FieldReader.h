#pragma once

#include "platform/FocusedText.h"
#include "platform/atspi/CallBudget.h"

#include <atspi/atspi.h>
#include <optional>

// Reads one accessible object: its text, and the first selection or else the caret, in UTF-16
// units of that text. A text longer than 65534 UTF-16 units is read only in part, at most that
// many around the selection or caret, with the offsets relative to the part read. A password field gives an empty text, an object
// without the text interface its name and no selection.
class FieldReader {
public:
    // The longest text handed on, as a control asked for 65535 characters with the zero gives it.
    static constexpr std::size_t kMaxUnits = 65534;

    // nullopt when the object did not answer: an error, or a call that ran out of time
    // (budget.lastCallTimedOut() tells which).
    static std::optional<FocusedText> read(AtspiAccessible *object, CallBudget &budget);
};
