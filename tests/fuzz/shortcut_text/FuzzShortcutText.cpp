// Key names and shortcut texts on arbitrary input: a text always gives a code whose key has the
// text's name, names and codes agree both ways, and a recorded press gives its own code.
#include "FuzzCheck.h"
#include "keys/ShortcutText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint16_t kModifiers = ShortcutText::kShift | ShortcutText::kCtrl | ShortcutText::kAlt;

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 4) {
        int key = 0;
        std::memcpy(&key, data, sizeof key);
        const QString name = ShortcutText::keyName(key);
        // A named key from 8 up is found again by its name (the first code of that name).
        if (!name.isEmpty() && key >= 8 && key <= 0x1FFF) {
            const std::uint16_t code = ShortcutText::toCode(name);
            CHECK(code != 0 && code <= key);
            CHECK(ShortcutText::keyName(code).compare(name, Qt::CaseInsensitive) == 0);
        }
        ShortcutText::Recorded recorded;
        const uint8_t flags = size > 4 ? data[4] : 0;
        if (ShortcutText::record(key, flags & 1, flags & 2, flags & 4, recorded)) {
            CHECK(key >= 32 && key <= 126);
            CHECK(recorded.code == ShortcutText::toCode(recorded.text));
        }
    }
    // Any text: no code, or one whose key part has the text's last part as its name.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::uint16_t code = ShortcutText::toCode(text);
    if (code != 0) {
        const QString name = ShortcutText::keyName(code & ~kModifiers);
        CHECK(!name.isEmpty());
        CHECK(text.endsWith(name, Qt::CaseInsensitive));
    }
    return 0;
}
