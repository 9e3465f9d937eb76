#pragma once

#include <QStringList>

class QFile;
class QUrl;

// Names of local files as the system keeps them. A Linux name is bytes, and
// the toolkit turns bytes that are not UTF-8 (a name made in Latin-1 by an
// older tool) into U+FFFD, after which the file cannot be found again. Here
// each such byte is kept as the lone surrogate U+DC80 + byte, which no UTF-8
// name decodes to, so the name goes back to the very bytes it came from.
// Windows names are Unicode already and pass through as the toolkit gives them.
namespace LocalFile {

// The program's arguments, the program name first, with every name intact.
// Takes the application object's argc and argv, after it has been made.
QStringList Arguments(int argc, char **argv);
// The local file a URL names (a dropped file), every name intact; empty for
// a URL that names none.
QString FromUrl(const QUrl &url);
// The name exists (symbolic links followed).
bool Exists(const QString &name);
// The name is a regular file (symbolic links followed).
bool IsFile(const QString &name);
// Opens a regular file for reading; false for anything else (a named pipe or
// a device would make the open or the read wait for ever).
bool OpenForReading(const QString &name, QFile &file);
// The toolkit's file classes reach this very name (false when it holds bytes
// they cannot name).
bool Reachable(const QString &name);

} // namespace LocalFile
