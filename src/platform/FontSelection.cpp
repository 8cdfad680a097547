#include "platform/FontSelection.h"

#include "core/Cp1250.h"

#include <QByteArray>
#include <algorithm>
#include <fontconfig/fontconfig.h>

namespace FontSelection {

QList<char32_t> requiredCharacters()
{
    QByteArray bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        bytes.append(char(b));
    QList<char32_t> characters;
    for (const QChar c : Cp1250::decode(bytes))
        if ((c.unicode() < 0x7F || c.isLetter()) && !characters.contains(c.unicode()))
            characters.append(c.unicode());
    std::sort(characters.begin(), characters.end());
    return characters;
}

namespace {

// A <selectfont> rule that accepts the fonts having every character given and rejects the rest
// (an accepting rule wins over a rejecting one).
QByteArray selectionRule(const QList<char32_t> &characters)
{
    QByteArray charset;
    for (qsizetype i = 0; i < characters.size();) {
        qsizetype last = i;
        while (last + 1 < characters.size() && characters[last + 1] == characters[last] + 1)
            ++last;
        if (last == i)
            charset += "<int>" + QByteArray::number(characters[i]) + "</int>";
        else
            charset += "<range><int>" + QByteArray::number(characters[i]) + "</int><int>" +
                       QByteArray::number(characters[last]) + "</int></range>";
        i = last + 1;
    }
    return "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>"
           "<selectfont><acceptfont><pattern><patelt name=\"charset\"><charset>" +
           charset +
           "</charset></patelt></pattern></acceptfont>"
           "<rejectfont><pattern/></rejectfont></selectfont></fontconfig>";
}

// Set once the choice is made, either way.
bool decided = false;

int fontCount(FcConfig *config)
{
    const FcFontSet *fonts = FcConfigGetFonts(config, FcSetSystem);
    return fonts ? fonts->nfont : 0;
}

}   // namespace

int keepFontsForOwnTexts()
{
    if (decided)
        return 0;
    decided = true;
    // The system's configuration files (the user's included), the rule on top, then the fonts:
    // a font is accepted or rejected as the font set is built. A folder none of whose fonts is
    // kept is not held mapped either.
    FcConfig *config = FcInitLoadConfig();
    if (!config)
        return 0;
    const QByteArray rule = selectionRule(requiredCharacters());
    const bool ok =
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rule.constData()), FcTrue) &&
        FcConfigBuildFonts(config);
    const int kept = ok ? fontCount(config) : 0;
    if (kept == 0 || !FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        return 0;
    }
    FcConfigDestroy(config);   // the current configuration holds its own reference
    return kept;
}

void useAllFonts()
{
    decided = true;
    if (FcConfig *config = FcInitLoadConfigAndFonts()) {
        FcConfigSetCurrent(config);
        FcConfigDestroy(config);
    }
}

}   // namespace FontSelection
