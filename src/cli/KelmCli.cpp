#include "KelmCli.h"

#include "CommandLine.h"
#include "ConfigFile.h"
#include "ConfigListing.h"
#include "ConsoleReporter.h"
#include "DataSetup.h"
#include "DeviceExitStatus.h"
#include "DeviceSession.h"
#include "DstRule.h"
#include "ExitStatus.h"
#include "Interruption.h"
#include "KelmData.h"
#include "KelmLink.h"
#include "LinkTrace.h"
#include "QevVersion.h"
#include "SimProcess.h"
#include "TextId.h"
#include "TextTable.h"
#include "Version.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

struct KelmCli::Command
{
    const char *name;
    const char *arguments; // the positional arguments, as help shows them
    const char *summary;
    int minPositional;
    int maxPositional;
    bool device;           // talks to the unit: takes --port
    QList<int> statuses;   // the exit statuses it can give
};

namespace {
using Command = KelmCli::Command;
using namespace ExitStatus;

const QString LangOption = QStringLiteral("lang");
const QString ValuesOption = QStringLiteral("values");
const QString PortOption = QStringLiteral("port");
const QString JsonOption = QStringLiteral("json");
const QString OutputOption = QStringLiteral("output");
const QString SetOption = QStringLiteral("set");
const QString YearOption = QStringLiteral("year");
const QString UnitOption = QStringLiteral("unit");
const QString SerialOption = QStringLiteral("serial");
const QString NoBackupOption = QStringLiteral("no-backup");
const QString OtherUnitOption = QStringLiteral("other-unit");
const QString HelpOption = QStringLiteral("help");
const QString VersionOption = QStringLiteral("version");
const QString QuietOption = QStringLiteral("quiet");
const QString VerboseOption = QStringLiteral("verbose");

// The options that take a value, wherever they stand on the line.
const QStringList ValueOptions = {QStringLiteral("--lang"), QStringLiteral("--values"), QStringLiteral("--port"),
                                  QStringLiteral("-o"), QStringLiteral("--output"), QStringLiteral("--set"),
                                  QStringLiteral("--year"), QStringLiteral("--serial")};

// The labels of the radio-codes dialog, in its order.
constexpr int RadioCodeLabels[RadioCodeCount] = {11102, 11103, 11104, 11105, 11273};

// Every command reads files or the value lists, so any of them can end with
// a usage error or a file that cannot be read.
const QList<int> DeviceStatuses = {NoQev, PortDenied, NoUnit, WrongProductType, Interrupted};
const QList<int> WriteStatuses = {WriteFailed, VerifyFailed, BackupFailed};

QString ExitStatusHelp(const QList<int> &statuses)
{
    QString text = QStringLiteral("Exit status:\n");
    for (const Meaning &meaning : Meanings) {
        if (statuses.contains(meaning.status))
            text += QStringLiteral("%1  %2\n").arg(meaning.status, 3).arg(QLatin1String(meaning.text));
    }
    return text;
}
}

static const Command Commands[] = {
    {"show", "FILE", "Every field of a configuration file, as the window shows it.", 1, 1, false,
     {Ok, Usage, FileError, InvalidConfiguration, OutputFailed}},
    {"diff", "A [B]", "The fields that differ between two files, or a file and the unit (--unit).", 1, 2, false,
     QList<int>{Ok, Differences, Usage, FileError, InvalidConfiguration, OutputFailed} + DeviceStatuses},
    {"read", "", "Read From Device: the unit's configuration, shown or saved (-o).", 0, 0, true,
     QList<int>{Ok, Usage, FileError, InvalidConfiguration, OutputFailed} + DeviceStatuses},
    {"write", "FILE", "Write To Device: the file's configuration into the unit, verified.", 1, 1, true,
     QList<int>{Ok, Usage, FileError, InvalidConfiguration} + DeviceStatuses + WriteStatuses + QList<int>{NotSupported}},
    {"restore", "FILE", "Write a backup back into the unit as write would, its radio codes included.", 1, 1, true,
     QList<int>{Ok, Usage, FileError, InvalidConfiguration} + DeviceStatuses + WriteStatuses
         + QList<int>{NotSupported, OtherUnit}},
    // --set takes the first code as its value and the other four as arguments.
    {"codes", "", "Show the unit's five radio codes, or change them (--set).", 0, RadioCodeCount - 1, true,
     QList<int>{Ok, Usage, FileError, OutputFailed} + DeviceStatuses + WriteStatuses},
    {"qev-version", "", "The QEV's version text.", 0, 0, true, {Ok, Usage, FileError, NoQev, PortDenied, OutputFailed}},
    {"dst", "[REGION]", "The summer-time regions, or one region's rule and its sixteen years of dates.", 0, 1, false,
     {Ok, Usage, FileError, OutputFailed}},
    {"history", "", "The service log: every device command run on this PC, newest first.", 0, 0, false,
     {Ok, Usage, FileError, OutputFailed}},
};

KelmCli::KelmCli(QTextStream &out, QTextStream &err) : m_output(out, err) {}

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
    for (const Command &command : Commands) {
        const QString head = QStringLiteral("  %1 %2").arg(QLatin1String(command.name), QLatin1String(command.arguments));
        text += head.leftJustified(22) + QLatin1String(command.summary) + QLatin1Char('\n');
    }
    text += QStringLiteral("  sim [options]").leftJustified(22)
        + QStringLiteral("A simulated QEV with a KELM unit, as kelm-sim.\n"
                         "\n"
                         "Options of every command:\n"
                         "  --lang sv|en          Language of the messages (default sv).\n"
                         "  --values FILE         The value lists (default: Values.ini of the data folder,\n"
                         "                        else Values.i beside the program).\n"
                         "  -q, --quiet           No status lines, only data, warnings, errors and what the\n"
                         "                        technician must do (restart the unit's clock).\n"
                         "  -h, --help            Help on kelm, or on one command (kelm COMMAND --help).\n"
                         "  --version             The version.\n"
                         "\n"
                         "Options of the commands that talk to the unit:\n"
                         "  --port DEVICE         The QEV's serial device (default: KELM_PORT, else the port\n"
                         "                        whose USB product string is the QEV's).\n"
                         "  -v, --verbose         The protocol trace on standard error (as KELM_TRACE=FILE\n"
                         "                        writes it to a file).\n"
                         "  --no-backup           write, restore, codes --set: write without first saving\n"
                         "                        the unit's configuration as a backup.\n"
                         "  --other-unit          restore: write a backup of another unit (serial number).\n"
                         "\n"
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
    QList<int> all;
    for (const Meaning &meaning : Meanings)
        all.append(meaning.status);
    return text + ExitStatusHelp(all);
}

int KelmCli::UsageError(const QString &text, const QString &helpOf)
{
    m_output.Message(CommandLine::UsageSentence(text, helpOf));
    return Usage;
}

int KelmCli::Run(const QStringList &arguments)
{
    const int status = RunCommand(arguments);
    QString reason;
    if (m_output.DataWritten(reason))
        return status;
    // What was asked for is lost: that outweighs success and the diff's
    // answer, but not a failure of the command itself.
    m_output.Message(TextTable::Format(11622, {reason}));
    return status == Ok || status == Differences ? OutputFailed : status;
}

int KelmCli::RunCommand(const QStringList &arguments)
{
    // The command is the first word that is neither an option nor an option's value.
    int commandIndex = -1;
    for (int i = 1; i < arguments.size(); ++i) {
        if (ValueOptions.contains(arguments[i])) {
            ++i;
            continue;
        }
        if (!arguments[i].startsWith(QLatin1Char('-'))) {
            commandIndex = i;
            break;
        }
    }
    QStringList rest = arguments;
    const QString name = commandIndex < 0 ? QString() : rest.takeAt(commandIndex);

    CommandLine::SettleLanguage(rest);
    if (name == QLatin1String("sim")) {
        int status = Ok;
        if (!TakeSimulatorCommonOptions(rest, status))
            return status;
        return RunSimulatorCommand(rest, QStringLiteral("kelm sim"), m_output.Data(), m_output.Errors());
    }
    for (const Command &command : Commands) {
        if (name != QLatin1String(command.name))
            continue;
        rest[0] += QLatin1Char(' ') + name;
        QCommandLineParser parser;
        int status = Ok;
        if (!ParseArguments(command, parser, rest, status))
            return status;
        if (!HomeExists())
            return FileError;
        const QString commandName = QLatin1String(command.name);
        if (commandName == QLatin1String("show"))
            return Show(parser);
        if (commandName == QLatin1String("diff"))
            return Diff(parser);
        if (commandName == QLatin1String("read"))
            return Read(parser);
        if (commandName == QLatin1String("write"))
            return Write(parser, false);
        if (commandName == QLatin1String("restore"))
            return Write(parser, true);
        if (commandName == QLatin1String("codes"))
            return Codes(parser);
        if (commandName == QLatin1String("qev-version"))
            return QevVersion(parser);
        if (commandName == QLatin1String("history"))
            return History(parser);
        return Dst(parser);
    }

    // No command: kelm's own options.
    QCommandLineParser parser;
    AddCommonOptions(parser);
    if (!parser.parse(rest))
        return UsageError(TextTable::Format(11659, {parser.errorText()}), QStringLiteral("kelm"));
    int status = Ok;
    if (!TakeCommonOptions(parser, status))
        return status;
    if (parser.isSet(VersionOption)) {
        m_output.Data() << VersionText() << Qt::endl;
        return Ok;
    }
    if (parser.isSet(HelpOption)) {
        m_output.Data() << HelpText();
        return Ok;
    }
    if (name.isEmpty())
        return UsageError(TextTable::Text(11672), QStringLiteral("kelm"));
    m_output.Message(TextTable::Format(11658, {name}));
    return Usage;
}

QString KelmCli::VersionText()
{
    return QStringLiteral("kelm %1").arg(QLatin1String(KelmVersion::FileVersion));
}

void KelmCli::AddCommonOptions(QCommandLineParser &parser)
{
    // Qt's own help option would add --help-all with the toolkit's options,
    // which kelm does not take.
    parser.addOption({{QStringLiteral("h"), HelpOption}, QStringLiteral("This help.")});
    parser.addOption({VersionOption, QStringLiteral("The version.")});
    parser.addOption({{QStringLiteral("q"), QuietOption}, QStringLiteral("No status lines, only data, warnings and errors.")});
    parser.addOption({LangOption, QStringLiteral("Language of the messages: sv (default) or en."), QStringLiteral("sv|en")});
    parser.addOption({ValuesOption, QStringLiteral("The value lists to use instead of Values.ini."), QStringLiteral("FILE")});
}

bool KelmCli::ParseArguments(const Command &command, QCommandLineParser &parser, const QStringList &arguments,
                             int &status)
{
    const QString name = QLatin1String(command.name);
    parser.setApplicationDescription(QLatin1String(command.summary));
    AddCommonOptions(parser);
    // diff talks to the unit too, with --unit.
    if (command.device || name == QLatin1String("diff")) {
        parser.addOption({PortOption, QStringLiteral("The QEV's serial device (default: KELM_PORT, else found by its "
                                                     "USB product string)."),
                          QStringLiteral("DEVICE")});
        parser.addOption({{QStringLiteral("v"), VerboseOption},
                          QStringLiteral("The protocol trace on standard error.")});
    }
    if (name == QLatin1String("diff"))
        parser.addOption({UnitOption, QStringLiteral("Compare FILE with the unit: every field a write would change, and those it leaves.")});
    if (name == QLatin1String("history")) {
        parser.addOption({SerialOption, QStringLiteral("Only the records of the unit with this serial number."),
                          QStringLiteral("N")});
        parser.addOption({JsonOption, QStringLiteral("The records as one JSON array.")});
    }
    if (name == QLatin1String("show") || name == QLatin1String("read"))
        parser.addOption({JsonOption, QStringLiteral("The listing as one JSON object.")});
    if (name == QLatin1String("read"))
        parser.addOption({{QStringLiteral("o"), OutputOption},
                          QStringLiteral("Save the image to FILE as the window saves (256 bytes, or 2048 "
                                         "over an existing 2048-byte file)."),
                          QStringLiteral("FILE")});
    if (name == QLatin1String("codes"))
        parser.addOption({SetOption, QStringLiteral("The five new codes, four hexadecimal digits each: C1 C2 C3 C4 C5."),
                          QStringLiteral("C1")});
    if (name == QLatin1String("write") || name == QLatin1String("restore") || name == QLatin1String("codes"))
        parser.addOption({NoBackupOption, QStringLiteral("Write without first saving the unit's configuration in Backups/ "
                                                         "(without it, a backup that cannot be saved stops the write: exit 12).")});
    if (name == QLatin1String("restore"))
        parser.addOption({OtherUnitOption, QStringLiteral("Write the backup even when it is of another unit (serial number) "
                                                          "than the one connected.")});
    if (name == QLatin1String("dst"))
        parser.addOption({YearOption, QStringLiteral("The first of the sixteen years (default: this year)."),
                          QStringLiteral("Y")});
    for (const QString &word : QString::fromLatin1(command.arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString bare = QString(word).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        const QString what = bare == QLatin1String("REGION") ? QStringLiteral("A region of Values.ini, by code or name.")
                                                            : QStringLiteral("A configuration file (.Kelm, 256 or 2048 bytes).");
        parser.addPositionalArgument(word, what);
    }

    const QString helpOf = QStringLiteral("kelm ") + name;
    if (!parser.parse(arguments)) {
        status = UsageError(TextTable::Format(11659, {parser.errorText()}), helpOf);
        return false;
    }
    QString usage = name == QLatin1String("codes")
        ? QStringLiteral("kelm codes [options] [--set C1 C2 C3 C4 C5]")
        : name == QLatin1String("diff") ? QStringLiteral("kelm diff [options] A B | kelm diff [options] FILE --unit")
        : QStringLiteral("kelm %1 [options] %2").arg(name, QLatin1String(command.arguments)).trimmed();
    if (parser.isSet(HelpOption)) {
        // The parser would name the program by its path and leave the command out.
        QString help = parser.helpText();
        help.replace(0, help.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: ") + usage);
        m_output.Data() << help << QLatin1Char('\n') << ExitStatusHelp(command.statuses);
        status = Ok;
        return false;
    }
    if (parser.isSet(VersionOption)) {
        m_output.Data() << VersionText() << Qt::endl;
        status = Ok;
        return false;
    }
    if (!TakeCommonOptions(parser, status))
        return false;
    // "codes --set" takes its five codes as the option's value and four more words.
    const qsizetype positional = parser.positionalArguments().size();
    const bool setsCodes = name == QLatin1String("codes") && parser.isSet(SetOption);
    const qsizetype wanted = setsCodes ? RadioCodeCount - 1 : 0;
    bool fits = name == QLatin1String("codes")
        ? positional == wanted
        : positional >= command.minPositional && positional <= command.maxPositional;
    // diff takes two files, or one with --unit.
    if (name == QLatin1String("diff"))
        fits = positional == (parser.isSet(UnitOption) ? 1 : 2);
    if (!fits) {
        usage.replace(QStringLiteral("[options]"), QLatin1Char('[') + TextTable::Text(11624) + QLatin1Char(']'));
        status = UsageError(TextTable::Format(11663, {usage}), helpOf);
        return false;
    }
    if (command.device && parser.isSet(VerboseOption))
        LinkTrace::SetStandardError(true);
    return true;
}

bool KelmCli::TakeCommonOptions(const QCommandLineParser &parser, int &status)
{
    if (parser.isSet(LangOption) && !TextTable::SetLanguage(parser.value(LangOption))) {
        status = UsageError(TextTable::Format(11659, {QStringLiteral("--lang ") + parser.value(LangOption)}),
                            QStringLiteral("kelm"));
        return false;
    }
    m_output.SetQuiet(parser.isSet(QuietOption));
    if (parser.isSet(ValuesOption)) {
        m_valuesFile = parser.value(ValuesOption);
        if (!QFileInfo(m_valuesFile).isFile()) {
            m_output.Message(TextTable::Format(11441, {m_valuesFile}));
            status = FileError;
            return false;
        }
    }
    return true;
}

bool KelmCli::HomeExists()
{
#ifdef Q_OS_WIN
    return true;
#else
    // Without a home the data and documents folders would be made at the
    // root of the file system.
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QFileInfo(home).isDir())
        return true;
    m_output.Message(TextTable::Format(11621, {home}));
    return false;
#endif
}

bool KelmCli::TakeSimulatorCommonOptions(QStringList &arguments, int &status)
{
    // The simulator's parser knows only its own options: the common ones are
    // taken out here and checked as for every other command.
    QCommandLineParser parser;
    AddCommonOptions(parser);
    QStringList common{arguments.value(0)};
    QStringList own{arguments.value(0)};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--")) {
            own += arguments.mid(i);
            break;
        }
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("--lang") || name == QLatin1String("--values")) {
            common << argument;
            if (!argument.contains(QLatin1Char('=')) && i + 1 < arguments.size())
                common << arguments[++i];
        } else if (argument == QLatin1String("-q") || argument == QLatin1String("--quiet")) {
            common << argument;
        } else {
            own << argument;
        }
    }
    if (!parser.parse(common)) {
        status = UsageError(TextTable::Format(11659, {parser.errorText()}), QStringLiteral("kelm sim"));
        return false;
    }
    if (!TakeCommonOptions(parser, status))
        return false;
    arguments = own;
    return true;
}

QString KelmCli::DataDirectory()
{
    if (m_dataDirectory.isEmpty()) {
        KelmIni ini;
        const DataSetupResult setup = DataSetup::SetUpDataDirectories(ini, DataSetup::ProgramFolder(), {});
        if (!setup.WriteError.isEmpty())
            m_output.Message(setup.WriteError);
        m_dataDirectory = setup.Directories.ProgramDataDirectory;
    }
    return m_dataDirectory;
}

const ValueLists &KelmCli::Lists()
{
    if (!m_lists) {
        QString path = m_valuesFile;
        if (path.isEmpty()) {
            path = DataDirectory() + QString::fromLatin1(DataSetup::ValuesFile);
            if (!QFileInfo(path).isFile())
                path = DataSetup::ProgramFolder() + QString::fromLatin1(DataSetup::ValuesSource);
            if (!QFileInfo(path).isFile())
                m_output.Message(TextTable::Format(11441, {path}));
        }
        m_lists = std::make_unique<ValueLists>();
        m_lists->Load(path);
    }
    return *m_lists;
}

int KelmCli::LoadFile(const QString &fileName, ImageBuffer &image)
{
    const int refused = ConfigFile::LoadOpened(fileName, image);
    if (refused == 0)
        return Ok;
    QString message = TextTable::Format(refused, {fileName});
    if (!message.contains(fileName))
        message = fileName + QStringLiteral(": ") + message;
    m_output.Message(message);
    return FileError;
}

void KelmCli::PrintListing(const ImageBuffer &image, Origin origin, bool json, const QString &source, bool problems)
{
    const ConfigListing listing = ConfigListingText::List(image, Lists(), QLocale(), origin);
    QTextStream &out = m_output.Data();
    if (json) {
        QJsonObject object = ConfigListingText::Json(listing);
        object.insert(QStringLiteral("source"), source);
        out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
        out.flush();
        return;
    }
    for (const QString &line : ConfigListingText::Lines(listing))
        out << line << QLatin1Char('\n');
    out.flush();
    if (!problems)
        return;
    for (const QString &problem : ConfigListingText::Problems(listing))
        m_output.Message(problem);
}

int KelmCli::ListingStatus(const ImageBuffer &image)
{
    return ConfigListingText::List(image, Lists(), QLocale(), Origin::Opened).AllValid() ? Ok : InvalidConfiguration;
}

int KelmCli::Show(QCommandLineParser &parser)
{
    const QString fileName = parser.positionalArguments().at(0);
    ImageBuffer image{};
    if (const int status = LoadFile(fileName, image))
        return status;
    PrintListing(image, Origin::Opened, parser.isSet(JsonOption), fileName, true);
    return ListingStatus(image);
}

int KelmCli::Diff(QCommandLineParser &parser)
{
    if (parser.isSet(UnitOption))
        return DiffWithUnit(parser);
    const QStringList files = parser.positionalArguments();
    ImageBuffer first{};
    ImageBuffer second{};
    if (const int status = LoadFile(files[0], first))
        return status;
    if (const int status = LoadFile(files[1], second))
        return status;
    const ConfigListing a = ConfigListingText::List(first, Lists(), QLocale(), Origin::Opened);
    const ConfigListing b = ConfigListingText::List(second, Lists(), QLocale(), Origin::Opened);
    int status = Ok;
    for (const ListedField &field : a.fields) {
        const ListedField *other = b.Find(field.key);
        if (!other || (other->text == field.text && other->bytes == field.bytes))
            continue;
        m_output.Data() << field.label << QStringLiteral(": ") << field.text << QStringLiteral(" -> ") << other->text
                        << QLatin1Char('\n');
        status = Differences;
    }
    return status;
}

void KelmCli::PrepareLink(KelmLink &link, const QCommandLineParser &parser)
{
    if (parser.isSet(PortOption))
        link.SetPortName(parser.value(PortOption));
}

int KelmCli::DeviceStatus(const DeviceResult &result, const KelmLink &link)
{
    return DeviceExitStatus(result.failure,
                            link.LastOpenDenied() || link.LastOpenFailure() == KelmLink::OpenFailure::InUse);
}

void KelmCli::SetBackups(DeviceCommands &commands, const QCommandLineParser &parser)
{
    const bool backups = !parser.isSet(NoBackupOption);
    commands.SetBackups(backups);
    if (!backups)
        m_output.Status(TextTable::Text(11666));
}

int KelmCli::Read(QCommandLineParser &parser)
{
    const bool json = parser.isSet(JsonOption);
    const QString output = parser.value(OutputOption);
    // Refused before the unit is read: nothing is done for a save that cannot be.
    if (ConfigFile::IsSpecial(output)) {
        m_output.Message(TextTable::Format(11662, {output, TextTable::Text(11620)}));
        return FileError;
    }
    KelmLink link;
    PrepareLink(link, parser);
    ConsoleReporter reporter(m_output, link);
    DeviceSession session(link, reporter, DataDirectory(), CommandLog(), LoggedFile(output));
    const InterruptionCatcher interruption;
    session.Commands().SetInterruption(interruption.Flag());
    const ValueLists &lists = Lists();
    const DeviceResult result = session.Run([&](DeviceCommands &commands) { return commands.ReadFromDevice(lists); });
    // The image is taken even when a value or the CRC is wrong.
    if (!result.imageTaken)
        return DeviceStatus(result, link);
    ImageBuffer image = result.image;
    if (!output.isEmpty()) {
        QString reason;
        if (!ConfigFile::Save(image, output, &reason)) {
            m_output.Message(TextTable::Format(11662, {output, reason}));
            return FileError;
        }
        m_output.Status(TextTable::Text(11415) + QStringLiteral(": ") + output);
    }
    if (output.isEmpty() || json)
        PrintListing(image, Origin::ReadFromUnit, json, link.PortName(), false);
    return DeviceStatus(result, link);
}

int KelmCli::Write(QCommandLineParser &parser, bool restore)
{
    const QString fileName = parser.positionalArguments().at(0);
    KelmData data;
    if (const int status = LoadFile(fileName, data.EditedImage))
        return status;
    // A backup is the unit's image as it was read: a wrong CRC means it is not.
    if (restore && !KelmData::CheckImageCrc(data.EditedImage)) {
        m_output.Message(fileName + QStringLiteral(": ") + TextTable::Text(11679));
        return InvalidConfiguration;
    }
    // A value the window refuses is named as the window names it on opening the file.
    const ConfigListing listing = ConfigListingText::List(data.EditedImage, Lists(), QLocale(), Origin::Opened);
    const QStringList problems = ConfigListingText::FieldProblems(listing);
    for (const QString &problem : problems)
        m_output.Message(problem);
    if (!problems.isEmpty())
        return InvalidConfiguration;
    // Packed as the window packs it: every field's check, a new clock stamp
    // and summer-time tables.
    if (const auto refused = ConfigCheck::PackForUnit(data.EditedImage, Lists(), QDateTime::currentDateTime())) {
        m_output.Message(TextTable::Format(11419, {refused->field, refused->content}));
        return InvalidConfiguration;
    }
    KelmLink link;
    PrepareLink(link, parser);
    ConsoleReporter reporter(m_output, link);
    DeviceSession session(link, reporter, DataDirectory(), CommandLog(), LoggedFile(fileName));
    SetBackups(session.Commands(), parser);
    session.Commands().SetOtherUnitAllowed(restore && parser.isSet(OtherUnitOption));
    const InterruptionCatcher interruption;
    session.Commands().SetInterruption(interruption.Flag());
    data.ConfigOrigin = Origin::WrittenToUnit;
    const bool timeSchedule = data.EditedImage[Addr::TimeScheduleEnabled] == 1;
    const DeviceResult result = session.Run([&](DeviceCommands &commands) {
        return restore ? commands.RestoreToDevice(data, timeSchedule) : commands.WriteToDevice(data, timeSchedule);
    });
    // The note on the unit's clock stood in for the success text; a script's
    // log still ends as after every other write.
    if (result.unitClockStopped)
        m_output.Status(TextTable::Text(TextId::WriteSucceeded));
    return DeviceStatus(result, link);
}

int KelmCli::Codes(QCommandLineParser &parser)
{
    KelmLink link;
    PrepareLink(link, parser);
    ConsoleReporter reporter(m_output, link);
    if (parser.isSet(SetOption)) {
        const QStringList codes = QStringList{parser.value(SetOption)} + parser.positionalArguments();
        static const QRegularExpression hexCode(QStringLiteral("^[0-9A-Fa-f]*$"));
        RadioCodeTexts newCodes;
        for (int i = 0; i < RadioCodeCount; ++i) {
            if (!hexCode.match(codes[i]).hasMatch() || codes[i].size() > 4)
                return UsageError(TextTable::Format(11660, {codes[i]}), QStringLiteral("kelm codes"));
            if (codes[i].size() < 4)
                return UsageError(TextTable::Text(11440), QStringLiteral("kelm codes"));
            newCodes[i] = codes[i].toUpper();
        }
        for (const QString &code : newCodes) {
            if (code == QLatin1String("0000") || code == QLatin1String("FFFF"))
                m_output.Message(code + QStringLiteral(": ") + TextTable::Text(11429));
        }
        reporter.SetNewRadioCodes(newCodes);
    }
    DeviceSession session(link, reporter, DataDirectory(), CommandLog());
    SetBackups(session.Commands(), parser);
    // The QEV and the unit are named as read and write name them.
    session.Commands().SetNameConnectFailures(true);
    const InterruptionCatcher interruption;
    session.Commands().SetInterruption(interruption.Flag());
    KelmData data;
    const DeviceResult result =
        session.Run([&](DeviceCommands &commands) { return commands.ChangeDeviceRadioCodes(data); });
    if (result.failure == DeviceFailure::Declined) {
        for (int i = 0; i < RadioCodeCount; ++i)
            m_output.Data() << TextTable::Text(RadioCodeLabels[i]) << QStringLiteral(": ")
                            << reporter.OldRadioCodes()[i] << QLatin1Char('\n');
    }
    return DeviceStatus(result, link);
}

int KelmCli::QevVersion(QCommandLineParser &parser)
{
    KelmLink link;
    PrepareLink(link, parser);
    const ::QevVersion version = QueryQevVersion(link);
    if (version.failure != DeviceFailure::None) {
        // The reporter names why the port did not open before the window's text.
        ConsoleReporter(m_output, link).Message(DeviceReporter::Kind::Error, FailureText(version.failure));
        DeviceResult result;
        result.failure = version.failure;
        return DeviceStatus(result, link);
    }
    m_output.Data() << QString::fromLatin1(version.text).trimmed() << Qt::endl;
    return Ok;
}

int KelmCli::Dst(QCommandLineParser &parser)
{
    const ValueLists &lists = Lists();
    const ValueList regions = ValueList::DaylightSavingRegions;
    const QStringList names = lists.Names(regions);
    if (parser.positionalArguments().isEmpty()) {
        for (int row = 0; row < names.size(); ++row)
            m_output.Data() << lists.Codes(regions).CodeOfRow(row) << QLatin1Char('\t') << names[row] << QLatin1Char('\n');
        return Ok;
    }
    const QString region = parser.positionalArguments().at(0);
    const int row = lists.FindRow(regions, region);
    if (row < 0)
        return UsageError(TextTable::Format(11661, {region}), QStringLiteral("kelm dst"));
    int year = QDate::currentDate().year();
    if (parser.isSet(YearOption)) {
        bool isNumber = false;
        year = parser.value(YearOption).toInt(&isNumber);
        // The unit keeps the first year as the years since 2000 in one byte.
        if (!isNumber || year < 2000 || year > 2255)
            return UsageError(TextTable::Format(11659, {QStringLiteral("--year ") + parser.value(YearOption)}),
                              QStringLiteral("kelm dst"));
    }
    QTextStream &out = m_output.Data();
    out << names[row] << QLatin1Char('\n')
          << DescribeDstRule(lists.Ini(), lists.Codes(regions), row, year, QLocale()) << QLatin1Char('\n');
    ImageBuffer block{};
    FillDstBlock(block, lists.Ini(), lists.Codes(regions), row, year);
    const QLocale locale;
    for (const DstYear &dst : FieldForm::DstYears(block)) {
        if (!dst.start.isValid() && !dst.stop.isValid())
            continue;
        out << dst.year << QStringLiteral(": ") << FieldForm::DateTimeText(dst.start, locale)
          << QStringLiteral(" - ") << FieldForm::DateTimeText(dst.stop, locale) << QLatin1Char('\n');
    }
    return Ok;
}
