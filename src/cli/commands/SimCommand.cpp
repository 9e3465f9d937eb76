/*
 * Runs the built-in simulator as the sim command. The raw argument list is split in two. The
 * common options go through a parser of their own and are applied as for every other command, and
 * the rest is handed to the simulator. Help and version are left to the simulator.
 */
#include "CliCommand.h"
#include "CommandContext.h"
#include "CommonOptions.h"
#include "ExitStatus.h"
#include "SimProcess.h"
#include "TextTable.h"

#include <QCommandLineParser>

namespace {
using namespace ExitStatus;

// The common option that arguments[i] is, if any, but for help and version, which the simulator answers itself.
const CommandOption *CommonOption(const QString &argument)
{
    // Help and version are skipped, so they reach the simulator and it answers them itself.
    for (const CommandOption &option : CommonOptions::Every()) {
        if (option.names.contains(CommonOptions::Help) || option.names.contains(CommonOptions::Version))
            continue;
        for (const QString &name : option.names) {
            const QString spelling = CommonOptions::Spelling(name);
            // An option without a value matches only its exact spelling. One with a value name
            // also matches the spelling followed by "=value".
            if (argument == spelling || (option.valueName && argument.startsWith(spelling + QLatin1Char('='))))
                return &option;
        }
    }
    return nullptr;
}

// The simulator's parser knows only its own options: the common ones are
// taken out here and checked as for every other command.
int Run(CommandContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    CommonOptions::Add(parser, CommonOptions::Every());
    // Both lists start with the program name, because the parsers take the first entry as the
    // program rather than as an option.
    QStringList common{arguments.value(0)};
    QStringList own{arguments.value(0)};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // "--" and everything after it go to the simulator unchanged, even words that look like
        // common options.
        if (argument == QLatin1String("--")) {
            own += arguments.mid(i);
            break;
        }
        const CommandOption *option = CommonOption(argument);
        if (!option) {
            own << argument;
            continue;
        }
        common << argument;
        // A value option written without "=" takes the next argument as its value. At the end of
        // the list, nothing more is taken and the parser reports the missing value.
        if (option->valueName && !argument.contains(QLatin1Char('=')) && i + 1 < arguments.size())
            common << arguments[++i];
    }
    if (!parser.parse(common))
        return context.UsageError(TextTable::Format(11659, {parser.errorText()}), QStringLiteral("kelm sim"));
    int status = Ok;
    // TakeCommonOptions may finish the command itself, for example on a usage error, and then
    // leaves the exit status in status.
    if (!context.TakeCommonOptions(parser, status))
        return status;
    return RunSimulatorCommand(own, QStringLiteral("kelm sim"), context.Output().Data(), context.Output().Errors());
}
}

extern const CliCommand SimCommand = {
    .name = "sim",
    .summary = "A simulated QEV with a KELM unit, as kelm-sim.",
    .arguments = {{"[options]", "The simulator's options (kelm sim --help)."}},
    .options = {},
    .device = false,
    .statuses = {Ok, Usage},
    .runLine = Run,
};
