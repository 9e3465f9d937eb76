#pragma once

#include <QIcon>

// The program's icon in each size built in (48 to 256 pixels), drawn from its
// SVG at build time: the window and every dialog carry it, so that any
// desktop shows it in the task bar and title without an SVG reader or the
// installed icon theme.
QIcon ProgramIcon();
