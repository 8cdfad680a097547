#pragma once

#include <QString>
#include <QStringView>

// The digit-run rule: the digits at the caret, or the first run of digits in the selection.
//
// text is the control's text T as it arrived (numberFromFocusedField has already cut it at its first zero
// and at 65534 UTF-16 units); s and e are the selection start and end in UTF-16 units of text,
// end exclusive.
//  - e > s: the first run of digits among the characters s .. e-1 that exist in text;
//  - e = s: the caret stands before offset s; the run of digits touching it from either side;
//  - e < s (a reversed range): the first run of digits in the whole text.
// Digits are "0" to "9" only. Offsets outside the text (beyond its end, or negative) stand for
// non-digits. Each character is examined at most once.
QString numberInText(QStringView text, int s, int e);
