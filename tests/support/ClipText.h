#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The text the test clipboard owner (clip_owner) offers: lines of sixteen bytes, each the line's
// number in hexadecimal, so that a chunk lost, doubled or out of order shows. Header only: the
// owner and the tests that check what arrived make the same text.
inline std::string clipText(std::size_t bytes)
{
    std::string text;
    text.reserve(bytes + 16);
    char line[17];
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        std::snprintf(line, sizeof line, "%015zx\n", i);
        text.append(line, 16);
    }
    text.resize(bytes);
    return text;
}
