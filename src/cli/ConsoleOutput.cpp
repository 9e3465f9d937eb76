#include "ConsoleOutput.h"

#include <QStringList>

ConsoleOutput::ConsoleOutput(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}

void ConsoleOutput::Status(const QString &text)
{
    if (m_quiet)
        return;
    m_out.flush();
    m_err << text << Qt::endl;
}

void ConsoleOutput::Message(const QString &text)
{
    // Data already written comes first, so a listing and its complaints keep their order.
    m_out.flush();
    for (const QString &line : text.split(QLatin1Char('\n')))
        m_err << QLatin1String(Program) << QStringLiteral(": ") << line << QLatin1Char('\n');
    m_err.flush();
}
