/*
 * Implements the comparison with the unit and the service-log listing as members of KelmCli, on
 * its output, its data directory, its lists and a ServiceLog made on first use. DiffWithUnit loads
 * and packs a file, reads the unit through a DeviceSession and prints the fields that differ.
 * History reads the log, optionally for one serial number, and prints it as JSON or as
 * tab-separated rows. The helpers in the anonymous namespace turn a ServiceRecord into JSON, with
 * negative numbers and empty texts as null.
 */
#include "KelmCli.h"

#include "ConfigListing.h"
#include "ConsoleReporter.h"
#include "DeviceExitStatus.h"
#include "DeviceSession.h"
#include "ExitStatus.h"
#include "FieldCompare.h"
#include "Interruption.h"
#include "KelmLink.h"
#include "ServiceLog.h"
#include "TextTable.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
// A negative value marks a number the record lacks, so -1 becomes JSON null while 0 stays 0.
QJsonValue NumberOrNull(qint64 value)
{
    return value < 0 ? QJsonValue() : QJsonValue(value);
}

// An empty text becomes null rather than "".
QJsonValue TextOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// A negative CRC means none was taken and shows as "-"; otherwise only the low byte is shown, as
// hex.
QString CrcText(int crc)
{
    return crc < 0 ? QStringLiteral("-") : KelmData::ByteToHexText(quint8(crc));
}

// All thirteen keys are always present. The written image goes out as its hex text, and an empty
// image becomes null.
QJsonObject RecordJson(const ServiceRecord &record)
{
    return QJsonObject{
        {QStringLiteral("id"), record.id},
        {QStringLiteral("timeUtc"), record.time.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("timeLocal"), record.localTime},
        {QStringLiteral("command"), record.command},
        {QStringLiteral("result"), record.result},
        {QStringLiteral("serialNumber"), NumberOrNull(record.serialNumber)},
        {QStringLiteral("programVersion"), TextOrNull(record.programVersion)},
        {QStringLiteral("productionDate"), TextOrNull(record.productionDate)},
        {QStringLiteral("crcBefore"), NumberOrNull(record.crcBefore)},
        {QStringLiteral("crcAfter"), NumberOrNull(record.crcAfter)},
        {QStringLiteral("configFile"), TextOrNull(record.configFile)},
        {QStringLiteral("backupPath"), TextOrNull(record.backupPath)},
        {QStringLiteral("imageWritten"), TextOrNull(QString::fromLatin1(record.imageWritten.toHex()))},
    };
}
}

// The log is made on the first call and kept in m_serviceLog, so every session in this run hands
// over the same object. The pointer lives as long as this KelmCli.
ServiceLog *KelmCli::CommandLog()
{
    if (!m_serviceLog)
        m_serviceLog = std::make_unique<ServiceLog>(DataDirectory());
    return m_serviceLog.get();
}

// The log keeps an absolute path, so the record names the file whatever the working directory was.
// No file gives an empty text, which History shows as "-".
QString KelmCli::LoggedFile(const QString &configFile)
{
    return configFile.isEmpty() ? QString() : QFileInfo(configFile).absoluteFilePath();
}

// Returns the LoadFile status unchanged, InvalidConfiguration when packing refuses a field, or the
// device status when no image was read; otherwise Differences or Ok.
int KelmCli::DiffWithUnit(QCommandLineParser &parser)
{
    const QString fileName = parser.positionalArguments().at(0);
    ImageBuffer packed{};
    if (const int status = LoadFile(fileName, packed))
        return status;
    // The file packed as Write To Device would pack it, without the clock.
    if (const auto refused = ConfigCheck::PackFields(packed, Lists())) {
        m_output.Message(TextTable::Format(11419, {refused->field, refused->content}));
        return ExitStatus::InvalidConfiguration;
    }
    KelmLink link;
    PrepareLink(link, parser);
    ConsoleReporter reporter(m_output, link);
    DeviceSession session(link, reporter, DataDirectory(), CommandLog(), LoggedFile(fileName));
    // The catcher lives to the end of the method, so the flag handed to the commands stays in
    // place through the whole read.
    const InterruptionCatcher interruption;
    session.Commands().SetInterruption(interruption.Flag());
    const DeviceResult result = session.Run([](DeviceCommands &commands) { return commands.ReadForComparison(); });
    // A wrong CRC has been reported; the fields are compared all the same.
    if (!result.imageTaken)
        return DeviceStatus(result, link);
    const std::vector<FieldDifference> differences =
        FieldCompare::Differences(packed, result.image, Lists(), QLocale());
    QTextStream &out = m_output.Data();
    // Each line reads "label: file value -> unit value", and a field the write leaves alone gets
    // the bracketed note.
    for (const FieldDifference &difference : differences) {
        out << difference.label << QStringLiteral(": ") << difference.ours << QStringLiteral(" -> ")
              << difference.unit;
        if (difference.notWritten)
            out << QStringLiteral("  [") << TextTable::Text(11686) << QLatin1Char(']');
        out << QLatin1Char('\n');
    }
    out.flush();
    // The no-difference message needs a successful read as well. An image taken with a wrong CRC
    // and no differences prints nothing here.
    if (differences.empty() && result.Succeeded())
        m_output.Status(TextTable::Text(11687));
    // The status answers whether a write would change anything: fields it
    // leaves as the unit has them are listed, but change nothing.
    const bool writeChanges = !result.Succeeded()
        || std::any_of(differences.begin(), differences.end(),
                       [](const FieldDifference &difference) { return !difference.notWritten; });
    // Example: two differences, both marked notWritten, on a successful read give Ok. The same two
    // after a failed CRC give Differences.
    return writeChanges ? ExitStatus::Differences : ExitStatus::Ok;
}

// Reads --serial, then the log, and returns FileError when the read fails; -1 stands for every
// unit.
int KelmCli::History(QCommandLineParser &parser)
{
    qint64 serial = -1;
    if (parser.isSet(QStringLiteral("serial"))) {
        bool isNumber = false;
        serial = parser.value(QStringLiteral("serial")).toLongLong(&isNumber);
        // "abc", -1 and 16777216 (one past 0xFFFFFF) all end here as a usage error that quotes the
        // option and its value.
        if (!isNumber || serial < 0 || serial > 0xFFFFFF)
            return UsageError(TextTable::Format(11659, {QStringLiteral("--serial ") + parser.value(QStringLiteral("serial"))}),
                              QStringLiteral("kelm history"));
    }
    ServiceLog log(DataDirectory());
    std::vector<ServiceRecord> records;
    const bool read = log.Records(records, serial);
    // The notice is printed before the read result is checked, so it also shows when the read
    // fails.
    if (const QString notice = log.TakeNotice(); !notice.isEmpty())
        m_output.Message(notice);
    if (!read) {
        const QString error = TextTable::Format(11722, {log.LastError()});
        // The path is put in front only when the formatted error does not already contain it.
        m_output.Message(error.contains(log.Path()) ? error : log.Path() + QStringLiteral(": ") + error);
        return ExitStatus::FileError;
    }
    // An indented JSON array, which is empty when no record matches.
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray array;
        for (const ServiceRecord &record : records)
            array.append(RecordJson(record));
        m_output.Data() << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
        return ExitStatus::Ok;
    }
    // One row per record with nine tab-separated columns and "-" for each missing value. The CRCs
    // are joined as before->after, so a record with only an after value gives "-->" followed by
    // that byte.
    for (const ServiceRecord &record : records) {
        const QStringList columns = {
            record.localTime,
            record.command,
            QString::number(record.result),
            record.serialNumber < 0 ? QStringLiteral("-") : QString::number(record.serialNumber),
            record.programVersion.isEmpty() ? QStringLiteral("-") : record.programVersion,
            record.productionDate.isEmpty() ? QStringLiteral("-") : record.productionDate,
            CrcText(record.crcBefore) + QStringLiteral("->") + CrcText(record.crcAfter),
            record.configFile.isEmpty() ? QStringLiteral("-") : record.configFile,
            record.backupPath.isEmpty() ? QStringLiteral("-") : record.backupPath,
        };
        m_output.Data() << columns.join(QLatin1Char('\t')) << QLatin1Char('\n');
    }
    return ExitStatus::Ok;
}
