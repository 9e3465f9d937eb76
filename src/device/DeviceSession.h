#pragma once

#include "DeviceCommands.h"

class KelmLink;
class ServiceLog;

// One device command as a front end runs it: the commands on the front end's
// link and reporter, adding their record to the service log; Run reports the
// log's notice and problem through the reporter when the command has ended.
class DeviceSession
{
public:
    // log: nullptr for none. configFile: the configuration file the command
    // works with, for the log (empty for none).
    DeviceSession(KelmLink &link, DeviceReporter &reporter, const QString &dataDirectory, ServiceLog *log,
                  const QString &configFile = QString());

    // For the settings of one front end (backups, interruption, ...).
    DeviceCommands &Commands() { return m_commands; }

    // command: a call of one of the commands, e.g.
    // [&](DeviceCommands &c) { return c.ReadForComparison(); }
    template <typename Command>
    DeviceResult Run(Command command)
    {
        DeviceResult result = command(m_commands);
        ReportServiceLog();
        return result;
    }

private:
    void ReportServiceLog();

    DeviceReporter &m_reporter;
    ServiceLog *m_log;
    DeviceCommands m_commands;
};
