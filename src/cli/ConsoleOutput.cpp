/*
 * Sends kelm's text to two QTextStreams, data on one and everything else on the other. The data
 * stream is flushed first, so the two stay in order on a shared terminal. StandardOutput writes
 * through C stdout and keeps the first errno, which DataWritten turns into a reason.
 */
#include "ConsoleOutput.h"

#include "SystemError.h"

#include <QStringList>

#include <cerrno>
#include <cstdio>

StandardOutput::StandardOutput()
{
    // Unbuffered, so each write reaches writeData at once and a failure shows on the write that
    // caused it.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 StandardOutput::writeData(const char *data, qint64 length)
{
    errno = 0;
    const size_t written = std::fwrite(data, 1, size_t(length), stdout);
    // The C library's buffer may take the bytes and fail only when it passes them on.
    if (written != size_t(length) || std::fflush(stdout) != 0) {
        // Only the first error is kept. A failure that leaves errno at 0 is recorded as EIO, so
        // Error becomes nonzero.
        if (m_error == 0)
            m_error = errno != 0 ? errno : EIO;
        return -1;
    }
    return length;
}

ConsoleOutput::ConsoleOutput(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}

void ConsoleOutput::Status(const QString &text)
{
    if (m_quiet)
        return;
    m_out.flush();
    m_err << text << Qt::endl;
}

void ConsoleOutput::Instruction(const QString &text)
{
    m_out.flush();
    m_err << text << Qt::endl;
}

bool ConsoleOutput::DataWritten(QString &reason)
{
    m_out.flush();
    if (m_out.status() == QTextStream::Ok)
        return true;
    // The reason comes from the recorded errno of a StandardOutput if there is one, else from the
    // device's errorString, else it is empty.
    const auto *device = dynamic_cast<const StandardOutput *>(m_out.device());
    reason = device && device->Error() != 0 ? SystemError::Text(device->Error())
        : m_out.device()                    ? m_out.device()->errorString()
                                            : QString();
    return false;
}

void ConsoleOutput::Message(const QString &text)
{
    // Data already written comes first, so a listing and its complaints keep their order.
    m_out.flush();
    // Each line of a multi-line text gets the "kelm: " prefix.
    for (const QString &line : text.split(QLatin1Char('\n')))
        m_err << QLatin1String(Program) << QStringLiteral(": ") << line << QLatin1Char('\n');
    m_err.flush();
}
