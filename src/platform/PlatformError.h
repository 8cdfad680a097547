#pragma once

#include <stdexcept>
#include <string>

// An error a Qt-free backend reports; what() is the UTF-8 message the error box shows as it
// stands. The Qt side needs no conversion: its handler guard shows any std::exception's what().
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string &utf8Message) : std::runtime_error(utf8Message) {}
};
