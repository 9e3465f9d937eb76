/*
 * Linux side of the shared folders: Qt's per-user writable data and documents locations, and no
 * change to permissions.
 */
#include "SharedFolders.h"

#include <QStandardPaths>

QString MachineDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString SharedDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool GrantEveryoneFullAccess(const QString &)
{
    return true;
}
