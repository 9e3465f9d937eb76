#include "TestSupport.h"

#include <QFile>

#include <ctime>

namespace TestSupport {

QString SourcePath(const QString &relative)
{
    return QStringLiteral(KELM_SOURCE_DIR "/") + relative;
}

QString BinPath(const QString &name)
{
    return QStringLiteral(KELM_BIN_DIR "/") + name;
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
