/*
 * Implements LocalFile on Windows by handing names straight to the toolkit, whose names are
 * Unicode already; OpenForReading refuses anything IsFile rejects, and Reachable always holds.
 */
#include "LocalFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace LocalFile {

QStringList Arguments(int, char **)
{
    return QCoreApplication::arguments();
}

QString FromUrl(const QUrl &url)
{
    return url.toLocalFile();
}

bool Exists(const QString &name)
{
    return !name.isEmpty() && QFileInfo::exists(name);
}

bool IsFile(const QString &name)
{
    return !name.isEmpty() && QFileInfo(name).isFile();
}

bool OpenForReading(const QString &name, QFile &file)
{
    if (!IsFile(name))
        return false;
    file.setFileName(name);
    return file.open(QIODevice::ReadOnly);
}

bool Reachable(const QString &)
{
    return true;
}

} // namespace LocalFile
