#pragma once

#include "CommandContext.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

struct CliCommand;

// The kelm command: one subcommand per run, each a thin front to the model
// and the device sequences the window uses (commands/). Run returns the exit status.
class KelmCli
{
public:
    KelmCli(QTextStream &out, QTextStream &err);

    int Run(const QStringList &arguments);

    static QString HelpText();
    static QString VersionText();

private:
    // The command alone; Run adds the check of standard output.
    int RunCommand(const QStringList &arguments);
    // kelm without a command: its own options.
    int RunAlone(const QString &name, const QStringList &arguments);
    // Parses the subcommand's own arguments; false with the exit status set
    // when the run ends here (an error, or --help).
    bool ParseArguments(const CliCommand &command, QCommandLineParser &parser, const QStringList &arguments,
                        int &status);

    CommandContext m_context;
};
