/*
 * Runs one kelm command line. It finds the command word, then hands the rest to the command's own
 * line handler, or parses it with the common, device and command options. With no known command it
 * handles --help, --version and the usage errors alone. Run wraps this and then checks that
 * standard output took every byte, turning a lost listing into an exit status. The help texts are
 * assembled from the command list, the option lists and the table of exit statuses.
 */
#include "KelmCli.h"

#include "CommandLine.h"
#include "CommonOptions.h"
#include "ExitStatus.h"
#include "LinkTrace.h"
#include "TextTable.h"
#include "Version.h"
#include "commands/CommandList.h"

#include <algorithm>

namespace {
using namespace ExitStatus;

QString ExitStatusHelp(const QList<int> &statuses)
{
    // Statuses follow the order of Meanings, not of the argument, with each number right-aligned
    // in three columns, as in "  4  " before its text.
    QString text = QStringLiteral("Exit status:\n");
    for (const Meaning &meaning : Meanings) {
        if (statuses.contains(meaning.status))
            text += QStringLiteral("%1  %2\n").arg(meaning.status, 3).arg(QLatin1String(meaning.text));
    }
    return text;
}

// The options with a line in the overview, each once, as two columns: those
// that take a value first, the help and the version last.
QString OptionOverview(QList<CommandOption> options)
{
    // Options that take a value rank 0, flags rank 1, help and version rank 2. stable_sort keeps
    // the given order within a rank.
    const auto rank = [](const CommandOption &option) {
        if (option.names.contains(CommonOptions::Help) || option.names.contains(CommonOptions::Version))
            return 2;
        return option.valueName ? 0 : 1;
    };
    std::stable_sort(options.begin(), options.end(),
                     [&rank](const CommandOption &a, const CommandOption &b) { return rank(a) < rank(b); });
    QString text;
    QStringList listed;
    for (const CommandOption &option : options) {
        // Options without an overview text are left out. An option whose last name is already
        // listed appears once, as when several device commands add the same option.
        if (!option.overview || listed.contains(option.names.last()))
            continue;
        listed << option.names.last();
        QStringList spellings;
        for (const QString &name : option.names)
            spellings << CommonOptions::Spelling(name);
        QString head = QStringLiteral("  ") + spellings.join(QStringLiteral(", "));
        if (option.valueName)
            head += QLatin1Char(' ') + QLatin1String(option.valueName);
        QString lines = QLatin1String(option.overview);
        // Continuation lines are indented 24 spaces to line up under the text column.
        lines.replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(24, QLatin1Char(' ')));
        // leftJustified pads a short head to 24 columns but does not cut a longer one, which
        // pushes its text to the right.
        text += head.leftJustified(24) + lines + QLatin1Char('\n');
    }
    return text;
}
}

KelmCli::KelmCli(QTextStream &out, QTextStream &err) : m_context(out, err) {}

QString KelmCli::HelpText()
{
    QString text = QStringLiteral(
        "Usage: kelm [options] COMMAND [arguments]\n"
        "\n"
        "KELM Programmer on the command line: inspect configuration files and\n"
        "program KELM units through the QEV without the window. What a command\n"
        "shows (a listing, codes, a diff, regions) goes to standard output; status\n"
        "lines, warnings and errors go to standard error, warnings and errors\n"
        "beginning with \"kelm: \".\n"
        "\n"
        "Commands:\n");
    // The device options are the common device options plus the options of every command that
    // talks to the unit. OptionOverview drops the repeats.
    QList<CommandOption> deviceOptions = CommonOptions::Device();
    for (const CliCommand *command : CommandList::All()) {
        const QString head = QStringLiteral("  %1 %2").arg(QLatin1String(command->name), CommandList::ArgumentsText(*command));
        text += head.leftJustified(22) + QLatin1String(command->summary) + QLatin1Char('\n');
        if (command->device)
            deviceOptions += command->options;
    }
    text += QStringLiteral("\nOptions of every command:\n") + OptionOverview(CommonOptions::Every())
        + QStringLiteral("\nOptions of the commands that talk to the unit:\n") + OptionOverview(deviceOptions)
        + QStringLiteral("\n"
                         "Before every write the unit's whole configuration is saved in Backups/ of the\n"
                         "data folder (~/.local/share/VORN/KELM Programmer (SE)/Backups). A backup that\n"
                         "cannot be saved stops the write (exit 12) unless --no-backup is given. Every\n"
                         "device command, from kelm or the window, adds a record to the service log\n"
                         "History.sqlite in the same folder (kelm history). Ctrl+C (SIGINT) or SIGTERM\n"
                         "ends a device command after the block in flight, names the backup to restore\n"
                         "when the unit may be half written, and exits 14.\n"
                         "\n"
                         "Environment:\n"
                         "  KELM_PORT             The QEV's serial device, when --port is not given.\n"
                         "  KELM_TRACE            A file to append the protocol trace to.\n"
                         "  HOME                  Must name an existing folder: the data folder is below it.\n"
                         "\n");
    // The general help lists every status in Meanings.
    QList<int> all;
    for (const Meaning &meaning : Meanings)
        all.append(meaning.status);
    return text + ExitStatusHelp(all);
}

QString KelmCli::VersionText()
{
    return QStringLiteral("kelm %1").arg(QLatin1String(KelmVersion::FileVersion));
}

int KelmCli::Run(const QStringList &arguments)
{
    // Standard output is checked after every command, including one that failed.
    const int status = RunCommand(arguments);
    QString reason;
    if (m_context.Output().DataWritten(reason))
        return status;
    // What was asked for is lost: that outweighs success and the diff's
    // answer, but not a failure of the command itself.
    m_context.Output().Message(TextTable::Format(11622, {reason}));
    // A listing written into a closed pipe ends with OutputFailed instead of Ok, while a command
    // that already failed keeps its own status.
    return status == Ok || status == Differences ? OutputFailed : status;
}

int KelmCli::RunCommand(const QStringList &arguments)
{
    // The command is the first word that is neither an option nor an option's value.
    const QStringList valueOptions = CommandList::ValueOptions();
    int commandIndex = -1;
    // The loop starts at 1 to skip the program word. An option listed by ValueOptions also skips
    // the word after it, so its value is never taken for the command.
    for (int i = 1; i < arguments.size(); ++i) {
        if (valueOptions.contains(arguments[i])) {
            ++i;
            continue;
        }
        if (!arguments[i].startsWith(QLatin1Char('-'))) {
            commandIndex = i;
            break;
        }
    }
    QStringList rest = arguments;
    // The command word is taken out, so the parser sees only options and arguments. With no
    // command word the name is empty, and Find gets an empty name.
    const QString name = commandIndex < 0 ? QString() : rest.takeAt(commandIndex);

    CommandLine::SettleLanguage(rest);
    const CliCommand *command = CommandList::Find(name);
    if (!command)
        return RunAlone(name, rest);
    // A command with its own line handler parses everything itself and skips the HOME check below.
    if (command->runLine)
        return command->runLine(m_context, rest);
    // rest[0] is the program word, which the parser does not treat as an argument, and the command
    // name is appended to it.
    rest[0] += QLatin1Char(' ') + name;
    QCommandLineParser parser;
    int status = Ok;
    if (!ParseArguments(*command, parser, rest, status))
        return status;
    // HOME is checked only after a successful parse, so help, version and usage errors work
    // without it.
    if (!m_context.HomeExists())
        return FileError;
    return command->run(m_context, parser);
}

int KelmCli::RunAlone(const QString &name, const QStringList &arguments)
{
    QCommandLineParser parser;
    CommonOptions::Add(parser, CommonOptions::Every());
    // Only the common options are known here, so a command-only option is a usage error that
    // points at kelm's help.
    if (!parser.parse(arguments))
        return m_context.UsageError(TextTable::Format(11659, {parser.errorText()}), QStringLiteral("kelm"));
    int status = Ok;
    if (!m_context.TakeCommonOptions(parser, status))
        return status;
    // When both are given, --version wins over --help, and both win over a missing or unknown
    // command.
    if (parser.isSet(CommonOptions::Version)) {
        m_context.Output().Data() << VersionText() << Qt::endl;
        return Ok;
    }
    if (parser.isSet(CommonOptions::Help)) {
        m_context.Output().Data() << HelpText();
        return Ok;
    }
    if (name.isEmpty())
        return m_context.UsageError(TextTable::Text(11672), QStringLiteral("kelm"));
    // An unknown command word is reported by name with Usage, without the help pointer that
    // UsageError adds.
    m_context.Output().Message(TextTable::Format(11658, {name}));
    return Usage;
}

bool KelmCli::ParseArguments(const CliCommand &command, QCommandLineParser &parser, const QStringList &arguments,
                             int &status)
{
    const QString name = QLatin1String(command.name);
    parser.setApplicationDescription(QLatin1String(command.summary));
    CommonOptions::Add(parser, CommonOptions::Every());
    // Options are registered in this order: the common ones, the device ones for device commands
    // only, then the command's own options and positional arguments.
    if (command.device)
        CommonOptions::Add(parser, CommonOptions::Device());
    CommonOptions::Add(parser, command.options);
    for (const CommandArgument &argument : command.arguments)
        parser.addPositionalArgument(QLatin1String(argument.name), QLatin1String(argument.description));

    const QString helpOf = QStringLiteral("kelm ") + name;
    if (!parser.parse(arguments)) {
        status = m_context.UsageError(TextTable::Format(11659, {parser.errorText()}), helpOf);
        return false;
    }
    QString usage = CommandList::UsageText(command);
    if (parser.isSet(CommonOptions::Help)) {
        // The parser would name the program by its path and leave the command out.
        QString help = parser.helpText();
        // The first line up to its newline is replaced. A first line like "Usage: /usr/bin/kelm
        // [options]" becomes "Usage: " followed by the command's usage text, and the rest of the
        // help stays.
        help.replace(0, help.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: ") + usage);
        m_context.Output().Data() << help << QLatin1Char('\n') << ExitStatusHelp(command.statuses);
        // Returning false with status Ok ends the run successfully without running the command.
        // --version below does the same.
        status = Ok;
        return false;
    }
    if (parser.isSet(CommonOptions::Version)) {
        m_context.Output().Data() << VersionText() << Qt::endl;
        status = Ok;
        return false;
    }
    // Common options are applied only after help and version, so a bad --lang or --values does not
    // block those two.
    if (!m_context.TakeCommonOptions(parser, status))
        return false;
    const qsizetype positional = parser.positionalArguments().size();
    // Without its own fits, a command takes at least the arguments whose names do not start with
    // "[", and at most all of them. With FILE and [OUT], one or two words fit, and zero or three
    // do not.
    const bool fits = command.fits ? command.fits(parser)
                                   : positional <= command.arguments.size()
            && positional >= std::count_if(command.arguments.begin(), command.arguments.end(),
                                           [](const CommandArgument &argument) { return argument.name[0] != '['; });
    if (!fits) {
        // In the usage line shown with the error, "[options]" becomes text 11624 in brackets.
        usage.replace(QStringLiteral("[options]"), QLatin1Char('[') + TextTable::Text(11624) + QLatin1Char(']'));
        status = m_context.UsageError(TextTable::Format(11663, {usage}), helpOf);
        return false;
    }
    // The protocol trace goes to standard error only for a device command given -v.
    if (command.device && parser.isSet(CommonOptions::Verbose))
        LinkTrace::SetStandardError(true);
    return true;
}
