/*
 * Implements kelm history. It reads the service log in the data directory, optionally only the
 * records of one serial number, and prints them as an indented JSON array with --json or as
 * tab-separated rows. A ServiceRecord marks missing values as negative numbers or empty texts,
 * which become null in JSON and "-" in rows.
 */
#include "CliCommand.h"
#include "CommandContext.h"
#include "ExitStatus.h"
#include "KelmData.h"
#include "ServiceLog.h"
#include "TextTable.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
using namespace ExitStatus;

const QString SerialOption = QStringLiteral("serial");
const QString JsonOption = QStringLiteral("json");

// -1 becomes JSON null while 0 stays 0.
QJsonValue NumberOrNull(qint64 value)
{
    return value < 0 ? QJsonValue() : QJsonValue(value);
}

QJsonValue TextOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// A negative CRC shows as "-"; otherwise only its low byte is shown, in hex.
QString CrcText(int crc)
{
    return crc < 0 ? QStringLiteral("-") : KelmData::ByteToHexText(quint8(crc));
}

// Every key is written for every record, with missing values as null; the written image appears as
// hex text.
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

// Returns a usage error for a bad --serial and FileError when the log cannot be read; otherwise
// Ok.
int Run(CommandContext &context, const QCommandLineParser &parser)
{
    ConsoleOutput &output = context.Output();
    // -1 asks the log for the records of every unit.
    qint64 serial = -1;
    int status = Ok;
    // A serial number is three bytes.
    if (parser.isSet(SerialOption)
        && !context.NumberOption(parser, SerialOption, 0, 0xFFFFFF, QStringLiteral("kelm history"), serial, status))
        return status;
    ServiceLog log(context.DataDirectory());
    std::vector<ServiceRecord> records;
    const bool read = log.Records(records, serial);
    // The notice is printed before the read result is checked, so it shows on failure too.
    if (const QString notice = log.TakeNotice(); !notice.isEmpty())
        output.Message(notice);
    if (!read) {
        const QString error = TextTable::Format(11722, {log.LastError()});
        // The log path goes in front unless the formatted error already contains it.
        output.Message(error.contains(log.Path()) ? error : log.Path() + QStringLiteral(": ") + error);
        return FileError;
    }
    // An empty result still prints an empty array.
    if (parser.isSet(JsonOption)) {
        QJsonArray array;
        for (const ServiceRecord &record : records)
            array.append(RecordJson(record));
        output.Data() << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
        return Ok;
    }
    // Nine tab-separated columns per record. A record that has only the after CRC shows "-->"
    // followed by that byte.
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
        output.Data() << columns.join(QLatin1Char('\t')) << QLatin1Char('\n');
    }
    return Ok;
}
}

extern const CliCommand HistoryCommand = {
    .name = "history",
    .summary = "The service log: every device command run on this PC, newest first.",
    .arguments = {},
    .options = {{{SerialOption}, "Only the records of the unit with this serial number.", "N"},
                {{JsonOption}, "The records as one JSON array."}},
    .device = false,
    .statuses = {Ok, Usage, FileError, OutputFailed},
    .run = Run,
};
