/*
 * Holds what a kelm command shares across its steps: the console output, the file chosen by
 * --values, and a data folder, value lists and service log that are each made on first use and
 * then kept. TakeCommonOptions has to run before Lists so that a --values file is honoured.
 * DataDirectory sets up the folders, and Lists and CommandLog build on it. The helpers that turn
 * options, file loads and device results into exit statuses report any problem on the output
 * themselves, so callers only pass the status back.
 */
#include "CommandContext.h"

#include "CommandLine.h"
#include "CommonOptions.h"
#include "ConfigFile.h"
#include "ConfigListing.h"
#include "DataSetup.h"
#include "DeviceCommands.h"
#include "DeviceExitStatus.h"
#include "ExitStatus.h"
#include "KelmLink.h"
#include "TextTable.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ExitStatus;

CommandContext::CommandContext(QTextStream &out, QTextStream &err) : m_output(out, err) {}

int CommandContext::UsageError(const QString &text, const QString &helpOf)
{
    // UsageSentence joins the text with a pointer to the help of helpOf. The returned Usage is the
    // status callers pass straight back.
    m_output.Message(CommandLine::UsageSentence(text, helpOf));
    return Usage;
}

bool CommandContext::NumberOption(const QCommandLineParser &parser, const QString &name, qint64 low, qint64 high,
                                  const QString &helpOf, qint64 &value, int &status)
{
    bool isNumber = false;
    // toLongLong leaves isNumber false for an empty or non-numeric value, so a missing or
    // malformed value fails like one out of range. Both bounds are inclusive: with low 1 and high
    // 10, 10 is taken and 11 is refused.
    value = parser.value(name).toLongLong(&isNumber);
    if (isNumber && value >= low && value <= high)
        return true;
    // Spelling writes the option as typed, such as "--lang" or "-q", and the given value follows
    // it.
    status = UsageError(TextTable::Format(11659, {CommonOptions::Spelling(name) + QLatin1Char(' ') + parser.value(name)}),
                        helpOf);
    return false;
}

bool CommandContext::TakeCommonOptions(const QCommandLineParser &parser, int &status)
{
    // A --lang value that SetLanguage does not take ends the run before any other common option is
    // applied.
    if (parser.isSet(CommonOptions::Lang) && !TextTable::SetLanguage(parser.value(CommonOptions::Lang))) {
        status = UsageError(TextTable::Format(11659, {QStringLiteral("--lang ") + parser.value(CommonOptions::Lang)}),
                            QStringLiteral("kelm"));
        return false;
    }
    // Quiet is set on every call, so a line without -q shows status lines.
    m_output.SetQuiet(parser.isSet(CommonOptions::Quiet));
    if (parser.isSet(CommonOptions::Values)) {
        m_valuesFile = parser.value(CommonOptions::Values);
        // Only an existing regular file is taken. A missing path or a folder ends the run with
        // FileError before the command does any work.
        if (!QFileInfo(m_valuesFile).isFile()) {
            m_output.Message(TextTable::Format(11441, {m_valuesFile}));
            status = FileError;
            return false;
        }
    }
    return true;
}

bool CommandContext::HomeExists()
{
#ifdef Q_OS_WIN
    // Windows has no HOME to check here, so the check passes.
    return true;
#else
    // Without a home the data and documents folders would be made at the
    // root of the file system.
    const QString home = qEnvironmentVariable("HOME");
    // An unset or empty HOME, or one that names something other than a folder, is reported with
    // its value and fails.
    if (!home.isEmpty() && QFileInfo(home).isDir())
        return true;
    m_output.Message(TextTable::Format(11621, {home}));
    return false;
#endif
}

QString CommandContext::DataDirectory()
{
    // The result is cached. If setup yields an empty directory the cache stays empty, and the next
    // call sets up again.
    if (m_dataDirectory.isEmpty()) {
        KelmIni ini;
        const DataSetupResult setup = DataSetup::SetUpDataDirectories(ini, DataSetup::ProgramFolder(), {});
        // A write failure during setup is reported but does not stop the command: the directory is
        // still taken.
        if (!setup.WriteError.isEmpty())
            m_output.Message(setup.WriteError);
        m_dataDirectory = setup.Directories.ProgramDataDirectory;
    }
    return m_dataDirectory;
}

const ValueLists &CommandContext::Lists()
{
    if (!m_lists) {
        // Lookup order: the --values file, else the values file in the data folder, else the
        // source file beside the program.
        QString path = m_valuesFile;
        if (path.isEmpty()) {
            path = DataDirectory() + QString::fromLatin1(DataSetup::ValuesFile);
            if (!QFileInfo(path).isFile())
                path = DataSetup::ProgramFolder() + QString::fromLatin1(DataSetup::ValuesSource);
            // When neither file exists the path is reported, yet Load is still called on it, so
            // the command is not stopped here.
            if (!QFileInfo(path).isFile())
                m_output.Message(TextTable::Format(11441, {path}));
        }
        m_lists = std::make_unique<ValueLists>();
        m_lists->Load(path);
    }
    return *m_lists;
}

int CommandContext::LoadFile(const QString &fileName, ImageBuffer &image)
{
    // LoadOpened gives 0 on success, or a text number that explains the refusal and is formatted
    // with the file name.
    const int refused = ConfigFile::LoadOpened(fileName, image);
    if (refused == 0)
        return Ok;
    QString message = TextTable::Format(refused, {fileName});
    // A text that does not mention the file gets it as a prefix, such as "a.bin: " before the
    // text, so every message names its file.
    if (!message.contains(fileName))
        message = fileName + QStringLiteral(": ") + message;
    m_output.Message(message);
    return FileError;
}

void CommandContext::PrintListing(const ImageBuffer &image, Origin origin, bool json, const QString &source,
                                  bool problems)
{
    // The listing uses the current locale and the value lists, which are loaded here if no earlier
    // call loaded them.
    const ConfigListing listing = ConfigListingText::List(image, Lists(), QLocale(), origin);
    QTextStream &out = m_output.Data();
    // In JSON form the listing object gets a "source" key and is written indented, and the
    // problems are not listed afterwards.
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

int CommandContext::ListingStatus(const ImageBuffer &image)
{
    // The image is listed again as an opened file only to ask whether every value is valid.
    return ConfigListingText::List(image, Lists(), QLocale(), Origin::Opened).AllValid() ? Ok : InvalidConfiguration;
}

void CommandContext::PrepareLink(KelmLink &link, const QCommandLineParser &parser)
{
    // Without --port the link keeps the port it would choose on its own.
    if (parser.isSet(CommonOptions::Port))
        link.SetPortName(parser.value(CommonOptions::Port));
}

void CommandContext::SetBackups(DeviceCommands &commands, const QCommandLineParser &parser)
{
    // The option is looked up by its first name, so its spelling lives only in NoBackup().
    const bool backups = !parser.isSet(CommonOptions::NoBackup().names.first());
    commands.SetBackups(backups);
    // Writing without a backup is announced as a status line, which -q drops.
    if (!backups)
        m_output.Status(TextTable::Text(11666));
}

ServiceLog *CommandContext::CommandLog()
{
    // The log is created on first use in the data folder, which is set up if that has not happened
    // yet. The context owns the log, and callers get a borrowed pointer.
    if (!m_serviceLog)
        m_serviceLog = std::make_unique<ServiceLog>(DataDirectory());
    return m_serviceLog.get();
}

QString CommandContext::LoggedFile(const QString &configFile)
{
    // An empty name stays empty, so the log records no file. A relative name is made absolute
    // against the current directory.
    return configFile.isEmpty() ? QString() : QFileInfo(configFile).absoluteFilePath();
}

int CommandContext::DeviceStatus(const DeviceResult &result, const KelmLink &link)
{
    // A refused open, or a port held by another program, turns a no-contact failure into
    // PortDenied instead of NoQev.
    return DeviceExitStatus(result.failure,
                            link.LastOpenDenied() || link.LastOpenFailure() == KelmLink::OpenFailure::InUse);
}
