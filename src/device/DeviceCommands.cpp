#include "DeviceCommands.h"

#include "KelmLink.h"
#include "TextTable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
using Kind = DeviceReporter::Kind;

constexpr int RadioCodeAddresses[RadioCodeCount] = {
    Addr::DoorClosedRadioCode, Addr::DoorOpenedRadioCode, Addr::InputClosedRadioCode,
    Addr::InputOpenedRadioCode, Addr::TechnicalRadioCode,
};

// The bytes before the configuration proper: equipment type and radio codes.
constexpr int HeadLast = 13;
constexpr int ConfigurationFirst = 14;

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
    if (ReadRange(data.ReadBackImage, 0, ImageSize - 1) != KelmLink::Success)
        return Fail(11306);
    m_record.crcBefore = m_record.crcAfter = data.ReadBackImage[Addr::Crc];
    m_reporter.Progress(0, 0);
    m_reporter.BusyCursor(false);

    if (!KelmData::HasKelmProductType(data.ReadBackImage)) {
        Finish();
        m_reporter.StatusText(QString());
        m_reporter.Message(Kind::Error, 11431);
        return 11431;
    }

    int result = 0;
    if (!KelmData::CheckImageCrc(data.ReadBackImage)) {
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
    if (ReadRange(unit, 0, ImageSize - 1) != KelmLink::Success)
        return Fail(11306);
    m_record.crcBefore = m_record.crcAfter = unit[Addr::Crc];
    Finish();
    if (!KelmData::HasKelmProductType(unit)) {
        m_reporter.StatusText(QString());
        m_reporter.Message(Kind::Error, 11431);
        return 11431;
    }
    m_reporter.StatusText(QString());
    if (!KelmData::CheckImageCrc(unit)) {
        m_reporter.Message(Kind::Error, 11434);
        return 11434;
    }
    return 0;
}

int DeviceCommands::WriteToDevice(KelmData &data, bool timeScheduleChecked)
{
    BeginRecord("write");
    return Logged(Traced("Write To Device", WriteImage(data, WriteMode::Configure, timeScheduleChecked)));
}

int DeviceCommands::RestoreToDevice(KelmData &data)
{
    BeginRecord("restore");
    return Logged(Traced("Restore To Device",
                         WriteImage(data, WriteMode::Restore, data.EditedImage[Addr::TimeScheduleEnabled] != 0)));
}

int DeviceCommands::WriteImage(KelmData &data, WriteMode mode, bool timeScheduleChecked)
{
    ImageBuffer &image = data.EditedImage;
    ImageBuffer &unit = data.ReadBackImage;

    if (const int failed = Connect(11401))
        return failed;

    BeginProgress(BlockCount(0, HeadLast) + BlockCount(Addr::FactoryAreaFirst, Addr::FactoryAreaLast));
    if (ReadRange(unit, 0, HeadLast) != KelmLink::Success
        || ReadRange(unit, Addr::FactoryAreaFirst, Addr::FactoryAreaLast) != KelmLink::Success)
        return Fail(11408);
    SeenFactory(unit);
    if (!KelmData::HasKelmProductType(unit)) {
        Finish();
        m_reporter.StatusText(QString());
        m_reporter.Message(Kind::Error, 11431);
        return 11431;
    }

    CopyRange(unit, image, Addr::FactoryAreaFirst, Addr::FactoryAreaLast);
    const bool version1 = KelmData::IsVersion1(unit);
    const int version = KelmData::ProgramVersionNumber(unit);
    if (mode == WriteMode::Configure) {
        if (version1) {
            CopyRange(unit, image, 0, HeadLast);
            image[AddrVersion1::DoorClosedSendAlarm] = image[Addr::DoorClosedSendAlarm];
            image[AddrVersion1::DoorOpenedSendAlarm] = image[Addr::DoorOpenedSendAlarm];
            image[AddrVersion1::DoorClosedAlarmType] = image[Addr::DoorClosedAlarmType];
            image[AddrVersion1::DoorOpenedAlarmType] = image[Addr::DoorOpenedAlarmType];
            if (image[Addr::AutoResetTime] != 0 || image[Addr::AutoResetTime + 1] != 0)
                m_reporter.Message(Kind::Warning, 11501);
            if (image[Addr::PeekFunctionEnabled] != 0)
                m_reporter.Message(Kind::Warning, 11502);
            if (image[Addr::IgnorePowerSwitch] != 0)
                m_reporter.Message(Kind::Warning, 11503);
        } else if (version < VersionEquipmentType) {
            // Byte 0 is not written to this unit, so the image must carry the
            // unit's own: the CRC covers it and the verification compares it.
            CopyRange(unit, image, 0, HeadLast);
        } else {
            CopyRange(unit, image, 1, HeadLast);
        }
    }

    const bool clockNote = version >= VersionTimeSchedule && timeScheduleChecked;
    if (version < VersionTimeSchedule && timeScheduleChecked)
        return Fail(11504);

    // A restore puts the saved radio codes back as well; a write leaves the
    // unit's own and sends byte 0 only to units that take it.
    int headFirst = -1;
    if (mode == WriteMode::Restore)
        headFirst = 0;
    else if (version >= VersionEquipmentType)
        headFirst = Addr::EquipmentType;
    const int headLast = mode == WriteMode::Restore ? HeadLast : Addr::EquipmentType;
    const int writeBlocks = (headFirst >= 0 ? BlockCount(headFirst, headLast) : 0)
        + BlockCount(ConfigurationFirst, Addr::Crc) + BlockCount(Addr::ClockStampFirst, Addr::ClockStampLast);

    BeginProgress((m_backups ? BlockCount(0, ImageSize - 1) : 0) + writeBlocks);
    if (const int failed = BackUpUnit())
        return failed;

    image[Addr::Crc] = KelmData::ImageCrc(image);
    m_record.imageWritten = QByteArray(reinterpret_cast<const char *>(image.data()), ImageSize);
    int failures = 0;
    if (headFirst >= 0)
        failures += WriteRange(image, headFirst, headLast) != KelmLink::Success;
    failures += WriteRange(image, ConfigurationFirst, Addr::Crc) != KelmLink::Success;
    failures += WriteRange(image, Addr::ClockStampFirst, Addr::ClockStampLast) != KelmLink::Success;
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
    if (clockNote) {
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
    bool readGood = false;
    if (m_link.OpenLink() != KelmLink::Success)
        readFailure = m_nameConnectFailures ? 11409 : 11306;
    else if (m_link.CheckPresence() != KelmLink::Success)
        readFailure = m_nameConnectFailures ? 11408 : 11306;
    else
        readGood = true;
    if (readGood) {
        BeginProgress(BlockCount(Addr::FactoryAreaFirst, Addr::FactoryAreaFirst) + BlockCount(0, ImageSize - 1));
        if (ReadRange(unit, Addr::FactoryAreaFirst, Addr::FactoryAreaFirst) != KelmLink::Success)
            return Fail(11408);
        readGood = ReadRange(unit, 0, ImageSize - 1) == KelmLink::Success;
        if (readGood) {
            SeenFactory(unit);
            m_record.crcBefore = unit[Addr::Crc];
        }
        if (readGood && !KelmData::HasKelmProductType(unit)) {
            Finish();
            m_reporter.StatusText(QString());
            m_reporter.Message(Kind::Error, 11431);
            return 11431;
        }
    }
    m_reporter.Progress(0, 0);
    m_reporter.BusyCursor(false);
    if (!readGood)
        return Fail(readFailure);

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
    if (ReadRange(unitImage, 0, ImageSize - 1) != KelmLink::Success)
        return Fail(11408);
    m_record.crcBefore = unitImage[Addr::Crc];
    return SaveBackup(unitImage);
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
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1-%2.Kelm").arg(stem).arg(n));

    // A folder that cannot be made shows in the write's own failure.
    QDir().mkpath(folder);
    QString reason;
    if (!KelmData::WriteConfigFile(image, path, ImageSize, &reason)) {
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
}

int DeviceCommands::Logged(int result)
{
    if (!m_log)
        return result;
    m_record.time = m_now();
    m_record.result = result;
    m_record.configFile = m_configFile;
    m_record.backupPath = m_lastBackup;
    if (!m_log->Add(m_record))
        m_logProblem = TextTable::Format(11698, {m_log->LastError()});
    else
        m_logProblem = m_log->Deferred();
    return result;
}
