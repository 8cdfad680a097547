/*
 * Loads pictures from Qt resource paths, calling ensureProgramResources() first in both functions
 * because an unregistered path gives an empty picture.
 */
#include "ui/AppIcon.h"

#include "resources/ProgramResources.h"

QIcon programIcon()
{
    ensureProgramResources();
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/mirvaklon-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap alertPicture()
{
    ensureProgramResources();
    return QPixmap(QStringLiteral(":/icons/alert-48.png"));
}
