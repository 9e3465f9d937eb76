/*
 * Gathers every kelm-programmer PNG in the icons resource folder into one multi-size icon.
 */
#include "ProgramIcon.h"

#include <QDirIterator>

QIcon ProgramIcon()
{
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("kelm-programmer-*.png")}, QDir::Files);
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}
