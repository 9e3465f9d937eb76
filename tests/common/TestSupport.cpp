#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <ctime>

namespace TestSupport {

// The build's folders with their drive on Windows too (Z:/work/... under
// Wine), so the paths stay good for a program started in another folder.
QString SourcePath(const QString &relative)
{
    return QDir(QStringLiteral(KELM_SOURCE_DIR)).absolutePath() + QLatin1Char('/') + relative;
}

QString BinPath(const QString &name)
{
    return QDir(QStringLiteral(KELM_BIN_DIR)).absolutePath() + QLatin1Char('/') + name;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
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

} // namespace TestSupport
