#include "DeviceCommands.h"

#include "ConfigFile.h"
#include "KelmLink.h"
#include "TextTable.h"
#include "WritePlan.h"

#include <QDir>

#include <algorithm>

namespace {
using Kind = DeviceReporter::Kind;

constexpr int RadioCodeAddresses[RadioCodeCount] = {
    Addr::DoorClosedRadioCode, Addr::DoorOpenedRadioCode, Addr::InputClosedRadioCode,
    Addr::InputOpenedRadioCode, Addr::TechnicalRadioCode,
};

// The bytes before the configuration proper: equipment type and radio codes.
constexpr int HeadLast = 13;

void CopyRange(const ImageBuffer &from, ImageBuffer &to, int first, int last)
{
    std::copy(from.begin() + first, from.begin() + last + 1, to.begin() + first);
}

// Blocks of at most 16 bytes that a range first..last is transferred in.
int BlockCount(int first, int last)
{
    return (last - first + KelmLink::BlockSize) / KelmLink::BlockSize;
}
}

DeviceCommands::DeviceCommands(KelmLink &link, DeviceReporter &reporter, const QString &dataDirectory)
    : m_link(link), m_reporter(reporter), m_dataDirectory(dataDirectory),
      m_now([] { return QDateTime::currentDateTime(); })
{
}

QString DeviceCommands::BackupFolder() const
{
    return QDir(m_dataDirectory).filePath(QStringLiteral("Backups"));
}

void DeviceCommands::Finish()
{
    m_link.CloseLink();
    m_reporter.Progress(0, 0);
    m_reporter.BusyCursor(false);
}

int DeviceCommands::Connect(int statusText)
{
    m_reporter.BusyCursor(true);
    if (m_link.OpenLink() != KelmLink::Success)
        return Fail(11409);
    if (m_link.CheckPresence() != KelmLink::Success)
        return Fail(11408);
    m_reporter.StatusText(TextTable::Text(statusText));
    m_reporter.RepaintOnce();
    return 0;
}

int DeviceCommands::Fail(int textNumber)
{
    if (Interrupted())
        return StopInterrupted();
    Finish();
    m_reporter.StatusText(TextTable::Text(textNumber));
    m_reporter.Message(Kind::Error, textNumber);
    return textNumber;
}

void DeviceCommands::BeginProgress(int blocks)
{
    m_blocksDone = 0;
    m_blocksTotal = blocks;
    m_reporter.Progress(0, blocks);
}

// The link's own transfers split a range the same way; going block by block
// here lets the window follow each one.
int DeviceCommands::ReadRange(ImageBuffer &image, int first, int last)
{
    int result = KelmLink::Success;
    for (int address = first; address <= last; address += KelmLink::BlockSize) {
        if (Interrupted())
            return KelmLink::ReadFailed;
        const int blockLast = std::min(last, address + KelmLink::BlockSize - 1);
        if (m_link.ReadBlock(std::span<quint8>(image.data(), ImageSize), address, blockLast) != KelmLink::Success)
            result = KelmLink::ReadFailed;
        m_reporter.Progress(++m_blocksDone, m_blocksTotal);
    }
    return result;
}

int DeviceCommands::WriteRange(const ImageBuffer &image, int first, int last)
{
    int result = KelmLink::Success;
    for (int address = first; address <= last; address += KelmLink::BlockSize) {
        if (Interrupted())
            return KelmLink::WriteFailed;
        if (!m_writeBegun)
            BeginWriting();
        const int blockLast = std::min(last, address + KelmLink::BlockSize - 1);
        if (m_link.WriteBlock(std::span<const quint8>(image.data(), ImageSize), address, blockLast)
            != KelmLink::Success)
            result = KelmLink::WriteFailed;
        m_reporter.Progress(++m_blocksDone, m_blocksTotal);
    }
    return result;
}

int DeviceCommands::Traced(const char *command, int result)
{
    QString meaning;
    if (result == 0)
        meaning = QStringLiteral("success");
    else if (result == Aborted)
        meaning = QStringLiteral("nothing written, as chosen");
    else if (result == BackupFailed)
        meaning = QStringLiteral("no backup, nothing written");
    else
        meaning = QStringLiteral("text %1 \"%2\"").arg(result).arg(TextTable::Text(result).section(u'\n', 0, 0));
    m_link.TraceNote(QStringLiteral("%1 ended: result %2 (%3)").arg(QLatin1String(command)).arg(result).arg(meaning));
    return result;
}

int DeviceCommands::ReadFromDevice(KelmData &data)
{
    BeginRecord("read");
    return Logged(Traced("Read From Device", RunReadFromDevice(data)));
}

int DeviceCommands::RunReadFromDevice(KelmData &data)
{
    if (const int failed = Connect(11304))
        return failed;

    BeginProgress(BlockCount(Addr::FactoryAreaFirst, Addr::FactoryAreaLast) + BlockCount(0, ImageSize - 1));
    if (ReadRange(data.ReadBackImage, Addr::FactoryAreaFirst, Addr::FactoryAreaLast) != KelmLink::Success)
        return Fail(11408);
    SeenFactory(data.ReadBackImage);
    const ImageProof proof = ReadProvenImage(data.ReadBackImage);
    if (proof == ImageProof::ReadFailed)
        return Fail(11306);
    m_record.crcBefore = m_record.crcAfter = data.ReadBackImage[Addr::Crc];
    m_reporter.Progress(0, 0);
    m_reporter.BusyCursor(false);

    if (proof == ImageProof::WrongType)
        return Stop(11431);

    // An image that could not be proven is shown all the same, but never as a good one.
    int result = 0;
    if (proof != ImageProof::Proven) {
        m_reporter.StatusText(QString());
        m_reporter.Message(Kind::Error, 11434);
        result = 11434;
    }
    data.ConfigOrigin = OriginReadFromUnit;
    QString fieldName;
    const int address = m_reporter.ShowReadImage(data.ReadBackImage, fieldName);
    if (address >= 0) {
        m_reporter.Message(Kind::Error, 11418,
                           {fieldName, QString::number(address), QString::number(data.ReadBackImage[address])});
        result = 11418;
    }
    CopyRange(data.ReadBackImage, data.EditedImage, 0, ImageSize - 1);
    if (result == 0) {
        m_reporter.StatusText(TextTable::Text(11305));
        m_reporter.Message(Kind::Information, 11305);
    }
    m_reporter.ReadImageTaken();
    Finish();
    return result;
}

int DeviceCommands::ReadUnitForComparison(ImageBuffer &unit)
{
    if (const int failed = Connect(11304))
        return failed;
    BeginProgress(BlockCount(Addr::FactoryAreaFirst, Addr::FactoryAreaLast) + BlockCount(0, ImageSize - 1));
    if (ReadRange(unit, Addr::FactoryAreaFirst, Addr::FactoryAreaLast) != KelmLink::Success)
        return Fail(11408);
    SeenFactory(unit);
    const ImageProof proof = ReadProvenImage(unit);
    if (proof == ImageProof::ReadFailed)
        return Fail(11306);
    m_record.crcBefore = m_record.crcAfter = unit[Addr::Crc];
    if (proof == ImageProof::WrongType)
        return Stop(11431);
    Finish();
    m_reporter.StatusText(QString());
    if (proof != ImageProof::Proven) {
        m_reporter.Message(Kind::Error, 11434);
        return 11434;
    }
    return 0;
}

int DeviceCommands::WriteToDevice(KelmData &data, bool timeScheduleChecked)
{
    BeginRecord("write");
    return Logged(Traced("Write To Device", WriteImage(data, WritePlan::Mode::Configure, timeScheduleChecked)));
}

int DeviceCommands::RestoreToDevice(KelmData &data, bool timeScheduleChecked)
{
    BeginRecord("restore");
    return Logged(Traced("Restore To Device", WriteImage(data, WritePlan::Mode::Restore, timeScheduleChecked)));
}

int DeviceCommands::WriteImage(KelmData &data, WritePlan::Mode mode, bool timeScheduleChecked)
{
    ImageBuffer &image = data.EditedImage;
    ImageBuffer &unit = data.ReadBackImage;

    if (const int failed = Connect(11401))
        return failed;

    // Without a backup nothing reads the unit's CRC byte: it is read with the
    // first bytes, so the log still knows what the unit held.
    const bool crcByItself = !m_backups;
    BeginProgress(BlockCount(0, HeadLast) + BlockCount(Addr::FactoryAreaFirst, Addr::FactoryAreaLast)
                  + (crcByItself ? 1 : 0));
    if (ReadRange(unit, 0, HeadLast) != KelmLink::Success
        || ReadRange(unit, Addr::FactoryAreaFirst, Addr::FactoryAreaLast) != KelmLink::Success
        || (crcByItself && ReadRange(unit, Addr::Crc, Addr::Crc) != KelmLink::Success))
        return Fail(11408);
    SeenFactory(unit);
    if (crcByItself)
        m_record.crcBefore = unit[Addr::Crc];
    if (!KelmData::HasKelmProductType(unit))
        return Stop(11431);
    if (mode == WritePlan::Mode::Restore && !m_otherUnitAllowed
        && KelmData::SerialNumber(image) != KelmData::SerialNumber(unit))
        return Stop(11677, {QString::number(KelmData::SerialNumber(image)), QString::number(KelmData::SerialNumber(unit))});

    const WritePlan plan = WritePlan::Make(image, unit, mode, timeScheduleChecked);
    image = plan.image;
    for (const int warning : plan.warnings)
        m_reporter.Message(Kind::Warning, warning);
    if (plan.refusal != 0)
        return Fail(plan.refusal);

    int writeBlocks = 0;
    for (const WritePlan::Range &range : plan.ranges)
        writeBlocks += BlockCount(range.first, range.last);
    BeginProgress((m_backups ? BlockCount(0, ImageSize - 1) : 0) + writeBlocks);
    if (const int failed = BackUpUnit())
        return failed;

    m_record.imageWritten = QByteArray(reinterpret_cast<const char *>(image.data()), ImageSize);
    // Every range is tried whatever the earlier ones returned. A block that
    // got no answer at all counts as a failed write here too, not only in
    // the verification: the unit may or may not have taken it.
    int failures = 0;
    for (const WritePlan::Range &range : plan.ranges)
        failures += WriteRange(image, range.first, range.last) != KelmLink::Success;
    if (failures > 0)
        return Fail(11407);

    m_reporter.StatusText(TextTable::Text(11402));
    m_reporter.RepaintOnce();
    BeginProgress(BlockCount(0, ImageSize - 1));
    if (ReadRange(unit, 0, ImageSize - 1) != KelmLink::Success)
        return Fail(11406);
    m_record.crcAfter = unit[Addr::Crc];
    if (!data.CompareWithReadBack(0, Addr::Crc)
        || !data.CompareWithReadBack(Addr::ClockStampFirst, Addr::ClockStampLast))
        return Fail(11406);

    m_reporter.StatusText(TextTable::Text(11403));
    Finish();
    if (plan.clockNote) {
        m_reporter.UnitClockStopped();
        m_reporter.Message(Kind::Information, 11405);
    } else {
        m_reporter.Message(Kind::Information, 11404);
    }
    return 0;
}

int DeviceCommands::ChangeDeviceRadioCodes(KelmData &data)
{
    BeginRecord("codes");
    return Logged(Traced("Change Device Radio Codes", RunChangeDeviceRadioCodes(data)));
}

int DeviceCommands::RunChangeDeviceRadioCodes(KelmData &data)
{
    ImageBuffer unit{};
    m_reporter.BusyCursor(true);
    int readFailure = 11306;
    ImageProof proof = ImageProof::ReadFailed;
    if (m_link.OpenLink() != KelmLink::Success) {
        readFailure = m_nameConnectFailures ? 11409 : 11306;
    } else if (m_link.CheckPresence() != KelmLink::Success) {
        readFailure = m_nameConnectFailures ? 11408 : 11306;
    } else {
        BeginProgress(BlockCount(Addr::FactoryAreaFirst, Addr::FactoryAreaFirst) + BlockCount(0, ImageSize - 1));
        if (ReadRange(unit, Addr::FactoryAreaFirst, Addr::FactoryAreaFirst) != KelmLink::Success)
            return Fail(11408);
        proof = ReadProvenImage(unit);
        if (proof != ImageProof::ReadFailed) {
            SeenFactory(unit);
            m_record.crcBefore = unit[Addr::Crc];
        }
        if (proof == ImageProof::WrongType)
            return Stop(11431);
    }
    m_reporter.Progress(0, 0);
    m_reporter.BusyCursor(false);
    if (proof == ImageProof::ReadFailed)
        return Fail(readFailure);
    // The new CRC is worked out over this image: one that is not proven, or
    // whose own CRC is wrong, would be sealed as good. The whole configuration
    // has to be written instead, as 11434 says.
    if (proof != ImageProof::Proven)
        return Stop(11434);

    RadioCodeTexts oldCodes;
    for (int i = 0; i < RadioCodeCount; ++i)
        oldCodes[i] = KelmData::RadioCodeToText(unit[RadioCodeAddresses[i]], unit[RadioCodeAddresses[i] + 1]);
    RadioCodeTexts newCodes = oldCodes;
    if (!m_reporter.AskRadioCodes(oldCodes, newCodes)) {
        Finish();
        return Aborted;
    }

    // The image just read is the whole unit as it was: it is the backup.
    if (const int failed = SaveBackup(unit))
        return failed;

    for (int i = 0; i < RadioCodeCount; ++i)
        KelmData::TextToRadioCode(newCodes[i], unit[RadioCodeAddresses[i]], unit[RadioCodeAddresses[i] + 1]);
    if (KelmData::IsVersion1(unit))
        std::copy(unit.begin() + Addr::DoorClosedRadioCode, unit.begin() + Addr::InputClosedRadioCode,
                  unit.begin() + AddrVersion1::DoorClosedRadioCodeCopy);
    unit[Addr::Crc] = KelmData::ImageCrc(unit);
    m_record.imageWritten = QByteArray(reinterpret_cast<const char *>(unit.data()), ImageSize);

    // Every byte written is read back: the codes and the CRC that covers them.
    BeginProgress(2 * (BlockCount(0, HeadLast) + BlockCount(Addr::Crc, Addr::Crc)));
    if (WriteRange(unit, 0, HeadLast) != KelmLink::Success || WriteRange(unit, Addr::Crc, Addr::Crc) != KelmLink::Success)
        return Fail(11407);
    if (ReadRange(data.ReadBackImage, 0, HeadLast) != KelmLink::Success
        || ReadRange(data.ReadBackImage, Addr::Crc, Addr::Crc) != KelmLink::Success)
        return Fail(11406);
    Finish();
    if (!KelmData::CompareImages(data.ReadBackImage, unit, 0, HeadLast)
        || !KelmData::CompareImages(data.ReadBackImage, unit, Addr::Crc, Addr::Crc))
        return Fail(11406);
    m_record.crcAfter = data.ReadBackImage[Addr::Crc];
    m_reporter.StatusText(TextTable::Text(11403));
    m_reporter.Message(Kind::Information, 11404);
    return 0;
}

int DeviceCommands::GoOnWithoutBackup()
{
    m_reporter.StatusText(TextTable::Text(11666));
    m_reporter.RepaintOnce();
    return 0;
}

int DeviceCommands::BackUpUnit()
{
    if (!m_backups)
        return GoOnWithoutBackup();
    ImageBuffer unitImage{};
    const ImageProof proof = ReadProvenImage(unitImage);
    if (proof == ImageProof::ReadFailed)
        return Fail(11408);
    m_record.crcBefore = unitImage[Addr::Crc];
    if (proof == ImageProof::WrongType)
        return Stop(11431);
    // Two reads that differ prove nothing about the unit: no backup, no write.
    if (proof == ImageProof::Unproven)
        return Stop(11434);
    // Read alike twice with a wrong CRC: the unit holds it. SaveBackup asks
    // before the write repairs it without a backup that could be restored.
    return SaveBackup(unitImage);
}

DeviceCommands::ImageProof DeviceCommands::ReadProvenImage(ImageBuffer &image)
{
    // A reply that slipped onto the wrong block shows in the product type or
    // the CRC. A second read tells such a slip from a unit whose own CRC is
    // wrong: that one reads the same twice.
    const auto proven = [](const ImageBuffer &read) {
        return KelmData::HasKelmProductType(read) && KelmData::CheckImageCrc(read);
    };
    ImageBuffer first{};
    if (ReadRange(first, 0, ImageSize - 1) != KelmLink::Success)
        return ImageProof::ReadFailed;
    if (proven(first)) {
        image = first;
        return ImageProof::Proven;
    }
    m_link.TraceNote(QStringLiteral("whole image: product type or CRC wrong, read once more"));
    m_blocksTotal += BlockCount(0, ImageSize - 1);
    if (ReadRange(image, 0, ImageSize - 1) != KelmLink::Success)
        return ImageProof::ReadFailed;
    if (proven(image))
        return ImageProof::Proven;
    if (!KelmData::HasKelmProductType(image))
        return ImageProof::WrongType;
    return image == first ? ImageProof::UnitCrcWrong : ImageProof::Unproven;
}

int DeviceCommands::Stop(int textNumber, const QStringList &args)
{
    if (Interrupted())
        return StopInterrupted();
    Finish();
    m_reporter.StatusText(QString());
    m_reporter.Message(Kind::Error, textNumber, args);
    return textNumber;
}

bool DeviceCommands::Interrupted() const
{
    return m_interruption && *m_interruption != 0;
}

int DeviceCommands::StopInterrupted()
{
    Finish();
    int text = 11674;
    QStringList args;
    if (m_writeBegun && !m_lastBackup.isEmpty()) {
        text = 11675;
        args = {QDir::toNativeSeparators(m_lastBackup)};
    } else if (m_writeBegun) {
        text = 11676;
    }
    m_reporter.StatusText(QString());
    m_reporter.Message(Kind::Error, text, args);
    return text;
}

void DeviceCommands::BeginWriting()
{
    m_writeBegun = true;
    // The record is in the log before the unit is touched: a command killed
    // from here on leaves it marked as never completed.
    if (!m_log)
        return;
    ServiceRecord record = m_record;
    record.time = m_now();
    record.result = ServiceRecord::InProgress;
    record.configFile = m_configFile;
    record.backupPath = m_lastBackup;
    if (m_log->Add(record))
        m_record.id = record.id;
}

int DeviceCommands::SaveBackup(const ImageBuffer &image)
{
    if (!m_backups)
        return GoOnWithoutBackup();
    const QString folder = BackupFolder();
    const QString stem = QStringLiteral("KELM-%1-%2")
                             .arg(KelmData::SerialNumber(image))
                             .arg(m_now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // Two commands within one second must not overwrite the earlier backup.
    QString path = QDir(folder).filePath(stem + QStringLiteral(".Kelm"));
    QString reason;
    bool saved = false;
    // A copy whose CRC is wrong could never be restored: it is no backup.
    if (!KelmData::CheckImageCrc(image)) {
        reason = TextTable::Text(11678);
    } else {
        // A folder that cannot be made shows in the write's own failure.
        QDir().mkpath(folder);
        saved = ConfigFile::SaveNew(image, folder, stem, path, reason);
    }
    if (!saved) {
        m_link.TraceNote(QStringLiteral("backup %1 not saved: %2").arg(path, reason));
        m_reporter.BusyCursor(false);
        if (!m_reporter.AskWriteWithoutBackup(QDir::toNativeSeparators(path), reason)) {
            Finish();
            m_reporter.StatusText(QString());
            return BackupFailed;
        }
        m_reporter.BusyCursor(true);
        return GoOnWithoutBackup();
    }
    m_lastBackup = path;
    m_reporter.BackupSaved(path);
    return 0;
}

void DeviceCommands::SetServiceLog(ServiceLog *log, const QString &configFile)
{
    m_log = log;
    m_configFile = configFile;
}

int DeviceCommands::ReadForComparison(ImageBuffer &unit)
{
    BeginRecord("compare");
    return Logged(Traced("Compare", ReadUnitForComparison(unit)));
}

void DeviceCommands::BeginRecord(const char *command)
{
    m_record = ServiceRecord();
    m_record.command = QLatin1String(command);
    m_lastBackup.clear();
    m_logProblem.clear();
    m_writeBegun = false;
}

int DeviceCommands::Logged(int result)
{
    if (!m_log)
        return result;
    m_record.time = m_now();
    m_record.result = result;
    m_record.configFile = m_configFile;
    m_record.backupPath = m_lastBackup;
    if (!m_log->Complete(m_record))
        m_logProblem = TextTable::Format(11698, {m_log->LastError()});
    else
        m_logProblem = m_log->Deferred();
    return result;
}
