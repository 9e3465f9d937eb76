/*
 * Describes the options that kelm's commands share, as static lists built once on first call. Each
 * entry holds its names, a parser description, an optional value name and a text for the help
 * overview. Add registers such a list with a QCommandLineParser.
 */
#include "CommonOptions.h"

#include <QCommandLineParser>

namespace CommonOptions {

const QList<CommandOption> &Every()
{
    // Qt's own help option would add --help-all with the toolkit's options,
    // which kelm does not take.
    static const QList<CommandOption> options = {
        {{QStringLiteral("h"), Help}, "This help.", nullptr,
         "Help on kelm, or on one command (kelm COMMAND --help)."},
        {{Version}, "The version.", nullptr, "The version."},
        {{QStringLiteral("q"), Quiet}, "No status lines, only data, warnings and errors.", nullptr,
         "No status lines, only data, warnings, errors and what the\n"
         "technician must do (restart the unit's clock)."},
        {{Lang}, "Language of the messages: sv (default) or en.", "sv|en", "Language of the messages (default sv)."},
        {{Values}, "The value lists to use instead of Values.ini.", "FILE",
         "The value lists (default: Values.ini of the data folder,\n"
         "else Values.i beside the program)."},
    };
    // The static lives for the whole run, so callers may keep the returned reference.
    return options;
}

const QList<CommandOption> &Device()
{
    static const QList<CommandOption> options = {
        {{Port}, "The QEV's serial device (default: KELM_PORT, else found by its USB product string).", "DEVICE",
         "The QEV's serial device (default: KELM_PORT, else the port\n"
         "whose USB product string is the QEV's)."},
        {{QStringLiteral("v"), Verbose}, "The protocol trace on standard error.", nullptr,
         "The protocol trace on standard error (as KELM_TRACE=FILE\n"
         "writes it to a file)."},
    };
    return options;
}

const CommandOption &NoBackup()
{
    // Only the long name is given, and SetBackups relies on this when it takes names.first().
    static const CommandOption option = {
    {QStringLiteral("no-backup")},
    "Write without first saving the unit's configuration in Backups/ "
    "(without it, a backup that cannot be saved stops the write: exit 12).",
    nullptr,
    "write, restore, codes --set: write without first saving\n"
    "the unit's configuration as a backup."};
    return option;
}

void Add(QCommandLineParser &parser, const QList<CommandOption> &options)
{
    for (const CommandOption &option : options) {
        const QString description = QLatin1String(option.description);
        // A null valueName makes a flag. Otherwise the option takes a value, shown under that name
        // in the parser's help.
        if (option.valueName)
            parser.addOption({option.names, description, QLatin1String(option.valueName)});
        else
            parser.addOption({option.names, description});
    }
}

QString Spelling(const QString &name)
{
    // One-letter names get a single dash and longer names two: "q" becomes "-q", and "lang"
    // becomes "--lang".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

}
