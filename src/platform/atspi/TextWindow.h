#pragma once

#include <string>

// The part of a field's text that is read: never more than a limit, and always the part around
// the selection or the caret, where the number is. A field may hold megabytes (a log viewer, a
// long document); reading all of it over the bus costs time and memory for nothing.
class TextWindow {
public:
    // A range of offsets [start, end), in whatever unit they are given.
    struct Range {
        long long start = 0;
        long long end = 0;
    };

    // The range of at most maxLength of count characters to read for the selection [selStart,
    // selEnd) (a caret when they are equal): the whole text when it fits; else centred on the
    // caret or the selection, or from the selection's start when the selection itself is longer;
    // from the text's start for a reversed range, where the first number of the text counts.
    static Range around(long long count, long long selStart, long long selEnd, long long maxLength);

    // Cuts text to at most maxUnits UTF-16 units around the selection (UTF-16 offsets into text,
    // made relative to the part kept), never splitting a surrogate pair.
    static void cutUnits(std::u16string &text, long long &selStart, long long &selEnd, std::size_t maxUnits);
};
