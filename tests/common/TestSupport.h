#pragma once

#include <QByteArray>
#include <QString>

// Small helpers shared by the test programs.
namespace TestSupport {
QString SourcePath(const QString &relative); // a path inside the source tree
QString BinPath(const QString &name);        // a built executable or shipped file
QByteArray ReadAll(const QString &path);
bool WriteAll(const QString &path, const QByteArray &bytes);

// Puts the program's data and documents below home on either system: HOME
// and the XDG folders data/ and config/ on Linux; %ProgramData% (home/data)
// and %PUBLIC% (publicFolder, home when empty) on Windows.
void UseHome(const QString &home, const QString &publicFolder = QString());

// Sets the PC's time zone (TZ) for the life of the object.
class PcTimeZone
{
public:
    explicit PcTimeZone(const char *zone);
    ~PcTimeZone();
    PcTimeZone(const PcTimeZone &) = delete;
    PcTimeZone &operator=(const PcTimeZone &) = delete;

private:
    QByteArray m_old;
    bool m_hadOld;
};
}
