/*
 * Parses the editor's command line with Qt's parser, giving either the options or a help, version
 * or error text, and settles the interface language before that parse. SettleLanguage scans the
 * raw arguments itself so that the parser's own messages already come out in the chosen language,
 * so it must run before Parse. UsageErrorText and UsageSentence build the one-line error with its
 * pointer to --help, and FirstExistingFile picks the file to open from the positional arguments.
 */
#include "CommandLine.h"

#include "LocalFile.h"
#include "TextTable.h"
#include "ToolkitTranslation.h"
#include "Version.h"

#include <QCommandLineParser>

namespace CommandLine {

Result Parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(KelmVersion::FileDescription)
                                     + QStringLiteral(": the editor of KELM configurations, read from and written to the\n"
                                                      "unit through the QEV."));
    // Both -h and --help name this one option, so isSet answers for either spelling.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("This help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("The version."));
    parser.addOptions({help, version});
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Use the QEV on this serial device."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Use a built-in simulated QEV with a KELM unit behind it."));
    const QCommandLineOption language(QStringLiteral("lang"), QStringLiteral("Language of the texts: sv or en."),
                                      QStringLiteral("LANGUAGE"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Draw the main window into FILE and end."),
                                        QStringLiteral("FILE"));
    parser.addOptions({port, demo, language, screenshot});
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("A folder: the default folder for configuration files."),
                                 QStringLiteral("[folder]"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A .Kelm configuration file to open."),
                                 QStringLiteral("[file.Kelm]"));

    Result result;
    const QString program = QStringLiteral("kelm-programmer");
    // parse() rather than process(): an unknown option or a missing value comes back as errorText
    // instead of the parser printing and exiting, so the caller decides the exit status.
    if (!parser.parse(arguments)) {
        result.outcome = Outcome::Error;
        result.text = UsageErrorText(parser.errorText());
        return result;
    }
    // Checked before --version, so help wins when both are given, and neither reads the other
    // options.
    if (parser.isSet(help)) {
        result.outcome = Outcome::ShowHelp;
        result.text = parser.helpText();
        // The parser names the program by the path it was started with.
        result.text.replace(0, result.text.indexOf(QLatin1Char('\n')),
                            QStringLiteral("Usage: %1 [options] [folder] [file.Kelm]").arg(program));
        // Appended after the option list the parser wrote, so the environment and exit-status
        // notes close the help.
        result.text += QStringLiteral("\nEnvironment:\n"
                                      "  KELM_PORT   The QEV's serial device, when --port is not given (else the\n"
                                      "              port whose USB product string is the QEV's).\n"
                                      "  KELM_TRACE  A file to append the protocol trace to, for a fault report.\n"
                                      "\nExit status:\n"
                                      "  0  the window was closed, or --screenshot saved its picture\n"
                                      "  1  the simulated unit of --demo could not be started, or the\n"
                                      "     picture of --screenshot could not be saved\n"
                                      "  2  bad command line, or an unknown --lang\n");
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = Outcome::ShowVersion;
        result.text = program + QLatin1Char(' ') + QString::fromLatin1(KelmVersion::FileVersion) + QLatin1Char('\n');
        return result;
    }
    // value() is empty for an absent option, which the options read as "search for the port" or
    // "default language".
    result.options.Port = parser.value(port);
    result.options.Demo = parser.isSet(demo);
    result.options.Language = parser.value(language);
    result.options.Screenshot = parser.value(screenshot);
    // Every positional argument is kept, more than two included; nothing here holds them to the
    // [folder] [file.Kelm] form.
    result.options.Positional = parser.positionalArguments();
    return result;
}

void SettleLanguage(const QStringList &arguments)
{
    const QString option = QStringLiteral("--lang");
    QString language;
    // Starts at 1 to skip the program name and stops at "--", after which everything is
    // positional. A later --lang overrides an earlier one: "--lang en --lang=sv" leaves sv.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        // A bare "--lang" as the last argument has no value and is left for the parse to report.
        if (argument == option && i + 1 < arguments.size())
            language = arguments[++i];
        else if (argument.startsWith(option + QLatin1Char('=')))
            language = argument.mid(option.size() + 1);
    }
    // Empty when no --lang is given or it reads "--lang=", and then the table keeps its current
    // language.
    if (!language.isEmpty())
        TextTable::SetLanguage(language);
    // Runs even without --lang, so the toolkit texts always follow the language the table holds.
    ToolkitTranslation::Install(TextTable::Language());
}

QString UsageErrorText(const QString &what)
{
    const QString program = QStringLiteral("kelm-programmer");
    // The program name both begins the line and names whose --help to consult, and text 11659
    // frames the parser's message.
    return program + QStringLiteral(": ") + UsageSentence(TextTable::Format(11659, {what}), program)
           + QLatin1Char('\n');
}

QString UsageSentence(const QString &message, const QString &helpOf)
{
    // Newlines become spaces and trimming drops the edge spaces, so "Bad value\n" becomes "Bad
    // value" and then "Bad value." below.
    QString line = QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    // A message that ends in a usage line or an argument gets its full stop.
    if (!line.endsWith(QLatin1Char('.')) && !line.endsWith(QLatin1Char('!')) && !line.endsWith(QLatin1Char('?')))
        line += QLatin1Char('.');
    return line + QLatin1Char(' ') + TextTable::Format(11671, {helpOf});
}

QString FirstExistingFile(const QStringList &positional)
{
    // Positional order decides: for "docs" (a folder) and then "a.Kelm", IsFile passes over the
    // folder and a.Kelm is returned.
    for (const QString &argument : positional) {
        if (LocalFile::IsFile(argument))
            return argument;
    }
    return QString();
}

} // namespace CommandLine
