/*
 * Builds paths into the source and build trees from compile-time folder macros, and reads and
 * writes whole files. It also points the environment variables for home, data and time zone of
 * this process elsewhere. PcTimeZone saves TZ on construction and restores or unsets it on
 * destruction, calling tzset both times so the C library's time functions follow the change.
 */
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <ctime>

namespace TestSupport {

namespace {

// A folder of the build with its drive on Windows too (Z:/work/... under
// Wine), so a path under it stays good for a program started in another folder.
QString Folder(const char *path)
{
    const QString canonical = QFileInfo(QString::fromUtf8(path)).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; then the macro's text is used
    // unchanged.
    return canonical.isEmpty() ? QString::fromUtf8(path) : canonical;
}

} // namespace

QString SourcePath(const QString &relative)
{
    return Folder(KELM_SOURCE_DIR) + QLatin1Char('/') + relative;
}

QString BinPath(const QString &name)
{
    return Folder(KELM_BIN_DIR) + QLatin1Char('/') + name;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the open succeeds and every byte is written; a short write gives false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

PcTimeZone::PcTimeZone(const char *zone)
    : m_old(qgetenv("TZ"))
    , m_hadOld(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

PcTimeZone::~PcTimeZone()
{
    if (m_hadOld)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}

void UseHome(const QString &home, const QString &publicFolder)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    // Unset so that the documents folder is not taken from the surrounding environment.
    qunsetenv("XDG_DOCUMENTS_DIR");
    // home/data serves as both XDG_DATA_HOME and ProgramData, so either system finds the same data
    // folder.
    qputenv("ProgramData", (home + QStringLiteral("/data")).toUtf8());
    qputenv("PUBLIC", (publicFolder.isEmpty() ? home : publicFolder).toUtf8());
}

} // namespace TestSupport
