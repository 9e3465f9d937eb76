#pragma once

#include "ConsoleReporter.h"
#include "DeviceSession.h"
#include "Interruption.h"
#include "KelmLink.h"

class CommandContext;
class QCommandLineParser;

// One device command run from kelm: the link on the port the line names, the
// console reporter, the session that adds the service-log record, and
// Ctrl+C or SIGTERM ending the command after the block in flight.
class ConsoleSession
{
public:
    // configFile: the configuration file the command works with, for the log (empty for none).
    ConsoleSession(CommandContext &context, const QCommandLineParser &parser, const QString &configFile = QString());

    KelmLink &Link() { return m_link; }
    ConsoleReporter &Reporter() { return m_reporter; }
    DeviceCommands &Commands() { return m_session.Commands(); }

    template <typename Command>
    DeviceResult Run(Command command)
    {
        return m_session.Run(command);
    }
    // The exit status of the command's result.
    int Status(const DeviceResult &result) const;

private:
    KelmLink m_link;
    ConsoleReporter m_reporter;
    DeviceSession m_session;
    InterruptionCatcher m_interruption;
};
