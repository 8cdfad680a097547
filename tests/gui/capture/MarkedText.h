#pragma once

#include <QString>

// A text with marks: "|" the caret, "[" "]" the selection. The capture's targets show it without
// the marks; the tests expect the marked range. Header only: the Qt target, a program of its
// own, takes its text apart the same way.
struct MarkedText {
    QString text;
    // The selection's start and end, or the caret at both; in UTF-16 units of the text.
    int start = 0;
    int end = 0;
};

inline MarkedText unmark(const QString &marked)
{
    MarkedText m;
    for (QChar c : marked) {
        if (c == u'|' || c == u'[')
            m.start = int(m.text.size());
        if (c == u'|' || c == u']')
            m.end = int(m.text.size());
        if (c != u'|' && c != u'[' && c != u']')
            m.text += c;
    }
    return m;
}
