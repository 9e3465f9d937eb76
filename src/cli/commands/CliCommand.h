#pragma once

#include <QList>
#include <QStringList>

class CommandContext;
class QCommandLineParser;

// An option of one command, beside those every command takes.
struct CommandOption
{
    QStringList names;               // "o", "output": -o and --output
    const char *description;
    const char *valueName = nullptr; // the value it takes, as help names it; none for a switch
    // Its line in the overview of kelm --help, for the options listed there.
    const char *overview = nullptr;
};

// A positional argument as help names and explains it; in brackets when it may be left out.
struct CommandArgument
{
    const char *name;
    const char *description;
};

// One kelm command: everything the option parser, the help and the manual
// page know of it, beside its run.
struct CliCommand
{
    const char *name;
    const char *summary;
    QList<CommandArgument> arguments;
    QList<CommandOption> options;
    bool device;                // talks to the unit: takes --port and -v
    QList<int> statuses;        // the exit statuses it can give, as its help lists them
    // The usage line when the arguments alone do not tell it; nullptr: "kelm NAME [options] ARGUMENTS".
    const char *usage = nullptr;
    // Whether the positional arguments fit the options given; nullptr: as many
    // as the arguments, those in brackets left out or not.
    bool (*fits)(const QCommandLineParser &parser) = nullptr;
    int (*run)(CommandContext &context, const QCommandLineParser &parser) = nullptr;
    // A command with its own option parser (sim) takes the line after the common options instead.
    int (*runLine)(CommandContext &context, const QStringList &arguments) = nullptr;
};
