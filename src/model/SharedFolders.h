#pragma once

#include <QString>

// The machine's own folders the tool keeps its data and configurations in.
// Linux: the user's XDG data folder and Documents folder (QStandardPaths).
// Windows: %ProgramData% and %PUBLIC%\Documents, shared by every user of the
// PC (the environment variables, or the known folders when they are unset).
// Empty when the system names none.
QString MachineDataFolder();
QString SharedDocumentsFolder();

// Gives every user of the PC full access to a folder the tool has made, and to
// everything later made in it (Windows: an inheritable grant to Everyone).
// Linux keeps the user's own permissions. False when the grant was refused.
bool GrantEveryoneFullAccess(const QString &path);
