// windows-1250 both ways on arbitrary input: bytes give one character each and come back as they
// were (the five undefined bytes as "?"), and text comes back as it was wherever the code page
// has the character, "?" where it has none.
#include "FuzzCheck.h"
#include "core/Cp1250.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // As bytes from the server.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = Cp1250::decode(bytes);
    CHECK(text.size() == bytes.size());
    const QByteArray again = Cp1250::encode(text);
    CHECK(again.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (text[i] == QChar(0xFFFD))
            CHECK(again[i] == '?');
        else
            CHECK(again[i] == bytes[i]);
    }

    // As text going to the server, the bytes read as UTF-16 (surrogates and all): one byte per
    // character, a surrogate pair being one character.
    const QString typed(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QByteArray sent = Cp1250::encode(typed);
    const QString back = Cp1250::decode(sent);
    qsizetype at = 0;
    for (qsizetype i = 0; i < typed.size(); ++i, ++at) {
        CHECK(at < sent.size());
        const bool pair = typed[i].isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate();
        if (pair) {
            CHECK(sent[at] == '?');
            ++i;
        } else {
            CHECK(back[at] == typed[i] || (sent[at] == '?' && back[at] == QLatin1Char('?')));
        }
    }
    CHECK(at == sent.size());
    return 0;
}
