/*
 * Builds a device command's link, reporter, session and signal catcher together, and maps results
 * to exit statuses through CommandContext.
 */
#include "ConsoleSession.h"

#include "CommandContext.h"

// m_link is declared first, so it exists before the reporter and the session take it.
ConsoleSession::ConsoleSession(CommandContext &context, const QCommandLineParser &parser, const QString &configFile)
    : m_reporter(context.Output(), m_link),
      m_session(m_link, m_reporter, context.DataDirectory(), context.CommandLog(), CommandContext::LoggedFile(configFile))
{
    context.PrepareLink(m_link, parser);
    m_session.Commands().SetInterruption(m_interruption.Flag());
}

int ConsoleSession::Status(const DeviceResult &result) const
{
    return CommandContext::DeviceStatus(result, m_link);
}
