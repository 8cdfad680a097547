#include "DesktopInfo.h"

#include "platform/FontSelection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QStyle>
#include <QSysInfo>
#include <fontconfig/fontconfig.h>

namespace {

// Fonts of fontconfig's whole set (the system's configuration, as the program's child processes
// see it), and of them the fonts the program keeps.
std::pair<int, int> fontCounts()
{
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config)
        return {0, 0};
    FcCharSet *required = FcCharSetCreate();
    for (char32_t c : FontSelection::requiredCharacters())
        FcCharSetAddChar(required, c);
    int all = 0, kept = 0;
    if (FcFontSet *fonts = FcConfigGetFonts(config, FcSetSystem)) {
        all = fonts->nfont;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcCharSet *charset = nullptr;
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
                FcCharSetIsSubset(required, charset))
                ++kept;
        }
    }
    FcCharSetDestroy(required);
    FcConfigDestroy(config);
    return {all, kept};
}

QString environment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QStringLiteral("unset") : value;
}

QString gtkTheme()
{
    if (!qEnvironmentVariableIsEmpty("GTK_THEME"))
        return qEnvironmentVariable("GTK_THEME") + QStringLiteral(" (GTK_THEME)");
    QFile settings(QDir::homePath() + QStringLiteral("/.config/gtk-3.0/settings.ini"));
    if (settings.open(QIODevice::ReadOnly))
        for (const QByteArray &line : settings.readAll().split('\n'))
            if (line.trimmed().startsWith("gtk-theme-name"))
                return QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed());
    return QStringLiteral("none set");
}

}   // namespace

std::string desktopInfo()
{
    const auto [all, kept] = fontCounts();
    const QStringList themes =
        QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes"))
            .entryList({QStringLiteral("*.so")}, QDir::Files);
    const QFontInfo font(QApplication::font());
    return QStringLiteral(
               "  desktop: %1 fonts, %2 of them with the letters of windows-1250; default font %3 %4 pt; "
               "Qt style %5, icon theme %6; QT_QPA_PLATFORMTHEME %7, XDG_CURRENT_DESKTOP %8, "
               "platform theme plugins: %9; GTK theme %10; kernel %11")
        .arg(all)
        .arg(kept)
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(QApplication::style()->name(),
             QIcon::themeName().isEmpty() ? QStringLiteral("none") : QIcon::themeName(),
             environment("QT_QPA_PLATFORMTHEME"), environment("XDG_CURRENT_DESKTOP"),
             themes.isEmpty() ? QStringLiteral("none") : themes.join(QStringLiteral(", ")), gtkTheme(),
             QSysInfo::kernelVersion())
        .toStdString();
}
