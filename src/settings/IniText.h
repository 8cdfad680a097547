#pragma once

#include <QByteArray>
#include <QString>

// How a settings file's bytes become text and back. The detection follows what the profile
// functions accept: a UTF-16LE byte-order mark means UTF-16; otherwise the bytes are UTF-8 when
// they are valid UTF-8 (ASCII included), else windows-1250, the code page of the installations.
namespace IniText {

enum class Encoding { Utf8, Utf8WithBom, Utf16Le, Cp1250 };

struct Decoded {
    Encoding encoding = Encoding::Utf8;
    QString text;
};

Decoded decode(const QByteArray &bytes);

// Lossless for what decode() produced: the five bytes windows-1250 leaves undefined travel as
// private-use characters, so a rewrite never changes lines it did not touch. Characters the
// encoding cannot hold (windows-1250 only) are written as "?".
QByteArray encode(Encoding encoding, const QString &text);

bool isValidUtf8(const QByteArray &bytes);

}   // namespace IniText
