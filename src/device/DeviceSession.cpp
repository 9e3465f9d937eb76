/*
 * Runs device commands for a front end and, after each one, passes the service log's notice and
 * the command's log problem to the reporter.
 */
#include "DeviceSession.h"

#include "ServiceLog.h"

DeviceSession::DeviceSession(KelmLink &link, DeviceReporter &reporter, const QString &dataDirectory,
                             ServiceLog *log, const QString &configFile)
    : m_reporter(reporter), m_log(log), m_commands(link, reporter, dataDirectory)
{
    // The log is handed on once here, so every command run through this session adds its record.
    m_commands.SetServiceLog(log, configFile);
}

void DeviceSession::ReportServiceLog()
{
    if (!m_log)
        return;
    if (const QString notice = m_log->TakeNotice(); !notice.isEmpty())
        m_reporter.ServiceLogNotice(notice);
    if (!m_commands.ServiceLogProblem().isEmpty())
        m_reporter.ServiceLogProblem(m_commands.ServiceLogProblem());
}
