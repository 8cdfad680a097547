#pragma once

#include <atspi/atspi.h>
#include <string>
#include <unordered_map>

// The process behind an accessible object, asked of the bus daemon (never of the program) and
// remembered per unique bus name, which the bus never hands out twice.
class ProcessIds {
public:
    // 0 when unknown (the program has left the bus).
    unsigned of(AtspiAccessible *object);

private:
    std::unordered_map<std::string, unsigned> byBusName_;
};
