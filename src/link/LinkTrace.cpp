/*
 * Writes the protocol trace, one timestamped line per event, either to standard error or to the
 * file KELM_TRACE names. Every recorder funnels into Line, which writes nothing while the file is
 * closed, so a trace that could not be opened is simply off. The standard-error choice is
 * process-wide and is read only when a LinkTrace is constructed, so it must be set before the link
 * is made.
 */
#include "LinkTrace.h"

#include <QDateTime>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
bool s_standardError = false;
}

void LinkTrace::SetStandardError(bool on)
{
    s_standardError = on;
}

LinkTrace::LinkTrace()
    : LinkTrace(s_standardError ? QString() : qEnvironmentVariable("KELM_TRACE"))
{
    // When standard error cannot be opened the file stays closed, so IsOn is false and nothing is
    // traced.
    if (s_standardError && !m_file.open(stderr, QIODevice::WriteOnly | QIODevice::Text))
        m_file.setFileName(QString());
}

LinkTrace::LinkTrace(const QString &path)
{
    if (path.isEmpty())
        return;
    // A trace that cannot be written must not stop the device command.
#ifdef Q_OS_UNIX
    // A named pipe no one reads would hold the open for ever: it is opened
    // without waiting, and a pipe with a reader (or a terminal) still takes
    // the trace.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                          0666);
    if (fd < 0)
        return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // QFile did not take the descriptor on failure, so it is closed here.
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle))
        ::close(fd);
#else
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        m_file.setFileName(QString());
#endif
}

void LinkTrace::Sent(const QByteArray &bytes)
{
    Line(QStringLiteral(">"), HexText(bytes) + QStringLiteral("  |") + PrintableText(bytes) + QLatin1Char('|'));
}

void LinkTrace::Received(const QByteArray &bytes)
{
    Line(QStringLiteral("<"), HexText(bytes) + QStringLiteral("  |") + PrintableText(bytes) + QLatin1Char('|'));
}

void LinkTrace::TimedOut(int timeoutMs)
{
    Line(QStringLiteral("<"), QStringLiteral("no reply (timeout %1 ms)").arg(timeoutMs));
}

void LinkTrace::Retry(int attempt, const QByteArray &command)
{
    Line(QStringLiteral("!"), QStringLiteral("retry %1 of 3: %2").arg(attempt).arg(QString::fromLatin1(command)));
}

void LinkTrace::Note(const QString &text)
{
    Line(QStringLiteral("#"), text);
}

QString LinkTrace::HexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString LinkTrace::PrintableText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes)
        text += (c >= 0x20 && c < 0x7F) ? QChar::fromLatin1(c) : QLatin1Char('.');
    return text;
}

void LinkTrace::Line(const QString &direction, const QString &text)
{
    if (!IsOn())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    m_file.write((stamp + QLatin1Char(' ') + direction + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
    // Each line is flushed at once, so the trace is complete up to the last event even if the
    // command then stops.
    m_file.flush();
}
