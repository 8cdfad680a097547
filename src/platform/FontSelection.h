#pragma once

#include <QList>

// Which of the system's fonts this process lays its texts out with (fontconfig's current set).
//
// Every text the program shows is its own Czech or comes from the database in windows-1250, so a
// font without the letters of that code page is never needed. Qt lists every font fontconfig
// knows at the first text it lays out (the first window) and keeps an entry for each; with the
// fonts of a desktop installation for other scripts (some two thousand: Noto, CJK) that cost the
// first preview 3.5 MB of heap against some 450 fonts with the letters.
namespace FontSelection {

// Makes the current set the system's configuration (the user's own included) less the fonts that
// lack a letter of windows-1250 or a printable ASCII character. Call before the first text is laid
// out: fontconfig starts then and not at the program's start, which never shows text. Only the
// first call (and none after useAllFonts()) does anything. Returns the number of fonts kept; 0
// when no font has them all (the whole set stays) or when an earlier call decided.
int keepFontsForOwnTexts();

// Puts the whole set back, for a part of the program that shows text in any script (the browser
// engine's pages). Fonts Qt has listed stay listed.
void useAllFonts();

// The characters a kept font has: printable ASCII and the letters of windows-1250, ascending.
QList<char32_t> requiredCharacters();

}   // namespace FontSelection
