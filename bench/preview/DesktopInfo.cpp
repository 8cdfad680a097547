/*
 * Gathers facts about the desktop from Qt, the environment and the GTK 3 settings file into one
 * line of text. It reads the application's font and style, so a QApplication must exist before the
 * call. Missing values appear as words such as unset or none, which keeps the line's shape the
 * same on each machine.
 */
#include "DesktopInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QStyle>
#include <QSysInfo>

namespace {

// The font families the desktop offers Qt, and the styles among them: what a preview's text
// looks up and lists.
std::pair<int, int> fontCounts()
{
    const QStringList families = QFontDatabase::families();
    int styles = 0;
    for (const QString &family : families)
        styles += int(QFontDatabase::styles(family).size());
    // Styles are summed over the families: two families with 4 and 6 styles give {2, 10}.
    return {int(families.size()), styles};
}

QString environment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    // A variable set to an empty string counts as unset too.
    return value.isEmpty() ? QStringLiteral("unset") : value;
}

QString gtkTheme()
{
    // The variable overrides the settings file in GTK, so it is asked first, and the result is
    // marked with where it came from.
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
    const auto [families, styles] = fontCounts();
    const QStringList themes =
        QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes"))
            .entryList({QStringLiteral("*.so")}, QDir::Files);
    // QFontInfo tells the font really in use, where QFont tells only the one asked for.
    const QFontInfo font(QApplication::font());
    return QStringLiteral("  desktop: %1 font families in %2 styles; default font %3 %4 pt; "
                          "Qt style %5, icon theme %6; QT_QPA_PLATFORMTHEME %7, XDG_CURRENT_DESKTOP %8, "
                          "platform theme plugins: %9; GTK theme %10; kernel %11")
        .arg(families)
        .arg(styles)
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(QApplication::style()->name(),
             QIcon::themeName().isEmpty() ? QStringLiteral("none") : QIcon::themeName(),
             environment("QT_QPA_PLATFORMTHEME"), environment("XDG_CURRENT_DESKTOP"),
             themes.isEmpty() ? QStringLiteral("none") : themes.join(QStringLiteral(", ")), gtkTheme(),
             QSysInfo::kernelVersion())
        .toStdString();
}
