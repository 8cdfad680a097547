// The fonts the program keeps: real fontconfig over a folder of real fonts, a configuration of
// the test's own (FONTCONFIG_FILE). Each test runs in a process of its own (ctest), as fontconfig's
// current set belongs to the process.
#include "platform/FontSelection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fontconfig/fontconfig.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// A Latin text font and a dingbats font without letters.
constexpr const char *kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *kDingbats = "/usr/share/fonts/opentype/urw-base35/D050000L.otf";

// A configuration naming a folder that holds the given fonts, and nothing else.
class FontFolder {
public:
    explicit FontFolder(std::initializer_list<const char *> fonts)
    {
        const QString folder = dir_.filePath(QStringLiteral("fonts"));
        QDir().mkpath(folder);
        for (const char *font : fonts)
            QFile::link(QString::fromUtf8(font), folder + QLatin1Char('/') + QFileInfo(font).fileName());
        QFile config(dir_.filePath(QStringLiteral("fonts.conf")));
        if (config.open(QIODevice::WriteOnly))
            config.write("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                         "<fontconfig><dir>" +
                         folder.toUtf8() + "</dir><cachedir>" +
                         dir_.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir></fontconfig>");
        config.close();
        qputenv("FONTCONFIG_FILE", dir_.filePath(QStringLiteral("fonts.conf")).toUtf8());
    }

private:
    QTemporaryDir dir_;
};

// The families of the current set.
std::set<std::string> families()
{
    std::set<std::string> names;
    FcFontSet *fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8 *family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            names.insert(reinterpret_cast<const char *>(family));
    }
    return names;
}

TEST(FontSelection, TheRequiredCharactersAreAsciiAndTheLettersOfWindows1250)
{
    const QList<char32_t> required = FontSelection::requiredCharacters();
    struct Case {
        char32_t c;
        bool required;
    };
    const Case cases[] = {
        {U' ', true},       {U'~', true},  {U'Ž', true},     {U'ř', true},      {U'ő', true}, {U'ł', true},
        {U'Ş', true},       {U'ţ', true},  {U'ß', true},     {U'\u02C7', true},   // caron, a modifier letter
        {U'\u20AC', false},   // euro sign: a symbol another font may give
        {U'×', false},      {U'„', false}, {U'\x7F', false}, {U'ø', false},   // not in the code page
    };
    for (const Case &c : cases)
        EXPECT_EQ(required.contains(c.c), c.required) << std::hex << uint32_t(c.c);
    EXPECT_TRUE(std::is_sorted(required.begin(), required.end()));
}

TEST(FontSelection, FontsWithoutTheLettersAreLeftOutAndComeBackForAnyScript)
{
    FontFolder folder{kLatin, kDingbats};
    EXPECT_EQ(FontSelection::keepFontsForOwnTexts(), 1);
    EXPECT_EQ(families(), (std::set<std::string>{"DejaVu Sans"}));
    // Decided once: a later call changes nothing.
    EXPECT_EQ(FontSelection::keepFontsForOwnTexts(), 0);
    EXPECT_EQ(families(), (std::set<std::string>{"DejaVu Sans"}));

    FontSelection::useAllFonts();
    EXPECT_EQ(families(), (std::set<std::string>{"DejaVu Sans", "D050000L"}));
}

TEST(FontSelection, NoFontWithTheLettersKeepsTheWholeSet)
{
    FontFolder folder{kDingbats};
    EXPECT_EQ(FontSelection::keepFontsForOwnTexts(), 0);
    EXPECT_EQ(families(), (std::set<std::string>{"D050000L"}));
}

TEST(FontSelection, AllFontsFirstMeansNoSelectionLater)
{
    FontFolder folder{kLatin, kDingbats};
    FontSelection::useAllFonts();
    EXPECT_EQ(FontSelection::keepFontsForOwnTexts(), 0);
    EXPECT_EQ(families(), (std::set<std::string>{"DejaVu Sans", "D050000L"}));
}

}   // namespace
