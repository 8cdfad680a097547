#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <iterator>

// Settings files as the bytes on the disk, for the tests of their encodings.

// The text in UTF-16LE after its byte order mark, as Windows programs write it.
inline QByteArray utf16le(const QString &s)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Bytes as they are given: windows-1250 text, broken UTF-8 and the like.
inline QByteArray bytes(std::initializer_list<unsigned char> b)
{
    return QByteArray(reinterpret_cast<const char *>(std::data(b)), qsizetype(b.size()));
}
