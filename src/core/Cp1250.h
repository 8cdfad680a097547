#pragma once

#include <QByteArray>
#include <QString>

// windows-1250 (Central European) both ways, with a table of our own.
namespace Cp1250 {

// Bytes to text; the five bytes the code page leaves undefined become U+FFFD.
QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype size);

// Text to bytes; a character with no windows-1250 form is sent as "?".
QByteArray encode(const QString &text);

}   // namespace Cp1250
