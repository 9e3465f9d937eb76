/*
 * Keeps the registry of kelm commands and the texts and checks derived from it. All builds a
 * static list once, in help order, from the command objects defined in their own files. Find,
 * ValueOptions and the help texts walk that list. Problems checks one entry's description and
 * returns each fault as a line.
 */
#include "CommandList.h"

#include "CommonOptions.h"
#include "ExitStatus.h"

#include <algorithm>

extern const CliCommand ShowCommand;
extern const CliCommand DiffCommand;
extern const CliCommand ReadCommand;
extern const CliCommand WriteCommand;
extern const CliCommand RestoreCommand;
extern const CliCommand CodesCommand;
extern const CliCommand QevVersionCommand;
extern const CliCommand DstCommand;
extern const CliCommand HistoryCommand;
extern const CliCommand SimCommand;

namespace CommandList {

// The list is built on the first call and shared after that.
const QList<const CliCommand *> &All()
{
    static const QList<const CliCommand *> commands = {
        &ShowCommand,  &DiffCommand,       &ReadCommand, &WriteCommand,   &RestoreCommand,
        &CodesCommand, &QevVersionCommand, &DstCommand,  &HistoryCommand, &SimCommand,
    };
    return commands;
}

// An exact, case-sensitive match on the name; an unknown or empty name gives nullptr.
const CliCommand *Find(const QString &name)
{
    for (const CliCommand *command : All()) {
        if (name == QLatin1String(command->name))
            return command;
    }
    return nullptr;
}

// The names as declared, brackets included, joined by spaces: {"A", "[B]"} gives "A [B]". No
// arguments give an empty text.
QString ArgumentsText(const CliCommand &command)
{
    QStringList names;
    for (const CommandArgument &argument : command.arguments)
        names << QLatin1String(argument.name);
    return names.join(QLatin1Char(' '));
}

QString UsageText(const CliCommand &command)
{
    if (command.usage)
        return QLatin1String(command.usage);
    // trimmed drops the space left when there are no arguments, giving "kelm history [options]".
    return QStringLiteral("kelm %1 [options] %2").arg(QLatin1String(command.name), ArgumentsText(command)).trimmed();
}

// Gathers the common, device and per-command options. Each spelling of a value-taking option is
// kept once, in the order first seen.
QStringList ValueOptions()
{
    QStringList spellings;
    QList<CommandOption> options = CommonOptions::Every() + CommonOptions::Device();
    for (const CliCommand *command : All())
        options += command->options;
    for (const CommandOption &option : options) {
        // Switches, which have no valueName, take no value and are skipped.
        if (!option.valueName)
            continue;
        for (const QString &name : option.names) {
            const QString spelling = CommonOptions::Spelling(name);
            if (!spellings.contains(spelling))
                spellings << spelling;
        }
    }
    return spellings;
}

QStringList Problems(const CliCommand &command)
{
    QStringList problems;
    const QString name = command.name ? QLatin1String(command.name) : QString();
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')) || name.contains(QLatin1Char(' ')))
        problems << QStringLiteral("a command needs a name, one word not beginning with '-'");
    if (!command.summary || !*command.summary)
        problems << name + QStringLiteral(": no summary for the list of commands");
    // The negations are equal exactly when both are set or both are null, and either case is a
    // fault.
    if (!command.run == !command.runLine)
        problems << name + QStringLiteral(": needs exactly one of run and runLine");
    for (const CommandArgument &argument : command.arguments) {
        if (!argument.name || !*argument.name || !argument.description || !*argument.description)
            problems << name + QStringLiteral(": an argument without a name or a description");
    }
    for (const CommandOption &option : command.options) {
        if (option.names.isEmpty() || !option.description || !*option.description)
            problems << name + QStringLiteral(": an option without a name or a description");
    }
    // Every command can end in success and in a usage error.
    if (!command.statuses.contains(ExitStatus::Ok) || !command.statuses.contains(ExitStatus::Usage))
        problems << name + QStringLiteral(": its exit statuses lack success or the usage error");
    // Each status listed must appear in ExitStatus::Meanings so that the help can explain it.
    for (const int status : command.statuses) {
        const bool known = std::any_of(std::begin(ExitStatus::Meanings), std::end(ExitStatus::Meanings),
                                       [status](const ExitStatus::Meaning &meaning) { return meaning.status == status; });
        if (!known)
            problems << name + QStringLiteral(": exit status %1 has no meaning in the help").arg(status);
    }
    return problems;
}

}
