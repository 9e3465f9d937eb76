/*
 * Handles the command line shared by the simulator front ends. It parses the arguments with its
 * own help and version options plus the simulator's, and answers --help or --version. A bad
 * command line or option value ends with exit status 2; otherwise the options go to RunSimulator.
 */
#include "SimProcess.h"

#include "DataSetup.h"
#include "Version.h"

#include <QCommandLineParser>

int RunSimulatorCommand(const QStringList &arguments, const QString &name, QTextStream &out, QTextStream &err)
{
    // Messages carry the program's own name: "kelm-sim", or "kelm" for "kelm sim".
    const QString program = name.section(QLatin1Char(' '), 0, 0);
    // Prints one line naming the program and pointing at "<name> --help", and returns the usage
    // status 2.
    const auto usageError = [&](const QString &text) {
        err << program << QStringLiteral(": ") << text << QStringLiteral(" See '") << name << QStringLiteral(" --help'.")
            << Qt::endl;
        return 2;
    };
    QCommandLineParser parser;
    // Qt's own help option would add --help-all with the toolkit's options.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("This help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("The version."));
    parser.addOption(help);
    parser.addOption(version);
    AddSimOptions(parser);
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Replaces the help text's first line, up to its newline, with a usage line using the name
        // as typed, such as "kelm sim".
        text.replace(0, text.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: %1 [options]").arg(name));
        out << text << QStringLiteral("\nExit status:\n  0  stopped by SIGTERM or SIGINT\n"
                                      "  1  the pseudo-terminal could not be opened\n"
                                      "  2  bad command line or option value (an --image file of the\n"
                                      "     wrong length, an unknown fault, no shipped Default.b)\n");
        return 0;
    }
    if (parser.isSet(version)) {
        out << QStringLiteral("%1 %2").arg(program, QLatin1String(KelmVersion::FileVersion)) << Qt::endl;
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument \"%1\".").arg(parser.positionalArguments().first()));
    SimOptions options;
    QString error;
    if (!ReadSimOptions(parser, options, error, DataSetup::ProgramFolder()))
        return usageError(error + QLatin1Char('.'));
    // Flushed first because RunSimulator writes the device path to standard output itself, and
    // nothing buffered here may land after it.
    out.flush();
    return RunSimulator(std::move(options), qPrintable(program));
}
