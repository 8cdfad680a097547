#pragma once

#include <QDate>
#include <QString>

// The number rules of the classifier. Pure: values in, values out.

// Integer test: the whole text is one signed 32-bit integer: leading blanks (U+0020) only, an
// optional sign, then decimal digits within range, or "$", "x", "X", "0x", "0X" and at most eight
// significant hexadecimal digits (eight digits with the top bit set are negative). Nothing may follow.
bool isInteger(const QString &text);

// Integer conversion by the rules of isInteger; throws AppError("'<text>' is not a valid integer value").
int toInteger(const QString &text);

// Company-number check digit. False unless the text has 8 characters; characters 1 to 7 go
// through toInteger one by one (so a non-digit throws).
bool isCompanyNumber(const QString &text);

// Invoice year rule for a ten-character invoice number: the first 2 or 4 characters equal this
// year (two digits keep a leading zero) or, converted, last year. Throws through toInteger.
bool yearRuleHolds(const QString &text, bool fourDigitYears, const QDate &today);
