#pragma once

#include <QString>
#include <QStringList>

// The window is laid out in DejaVu Sans. Windows has no such font, so the
// Windows folder ships it in fonts/ beside the program; on Linux the package
// takes it from the system. Adds every TrueType file of programFolder/fonts
// and returns the families they hold (none where there is no such folder).
QStringList LoadShippedFonts(const QString &programFolder);
