#pragma once

#include "platform/FocusedText.h"

// The focused control of this program itself (its input box, say). It is read through Qt's own
// accessibility interfaces, in process: asking our own process over the bus from the user-interface
// thread would wait for an answer only that same thread could give.
class OwnProcessText {
public:
    static FocusedText read();
};
