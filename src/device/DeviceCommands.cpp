/*
 * Runs the device operations read, write, restore, radio-code change and compare over a KelmLink,
 * and reports progress, status text and messages through a DeviceReporter. Each public command
 * calls BeginRecord, then a Run or Write step, then Traced to note the result in the link's trace
 * and Logged to complete the service-log record. Shared members carry one command's state: the
 * record, the progress counters, whether writing has begun and the last backup path. An
 * interruption is turned into a status that depends on whether a write had begun and whether a
 * backup exists. Failure paths go through Fail or Stop, which close the link via Finish.
 */
#include "DeviceCommands.h"

#include "ConfigFile.h"
#include "FieldForm.h"
#include "KelmLink.h"
#include "TextId.h"
#include "TextTable.h"

#include <QDir>

#include <algorithm>

namespace {
using Kind = DeviceReporter::Kind;

// Indexed like RadioCodeTexts. Each code takes two bytes, at the address and the address after it.
constexpr int RadioCodeAddresses[RadioCodeCount] = {
    Addr::DoorClosedRadioCode, Addr::DoorOpenedRadioCode, Addr::InputClosedRadioCode,
    Addr::InputOpenedRadioCode, Addr::TechnicalRadioCode,
};

using Addr::HeadLast;

// Blocks of at most 16 bytes that a range first..last is transferred in.
int BlockCount(int first, int last)
{
    // Rounds up: 0..255 gives (255 + 16) / 16 = 16 blocks, 0..16 gives 2, and a single byte (first
    // == last) gives 1.
    return (last - first + KelmLink::BlockSize) / KelmLink::BlockSize;
}
}

// m_now supplies the times used in backup file names and service-log records.
DeviceCommands::DeviceCommands(KelmLink &link, DeviceReporter &reporter, const QString &dataDirectory)
    : m_link(link), m_reporter(reporter), m_dataDirectory(dataDirectory),
      m_now([] { return QDateTime::currentDateTime(); })
{
}

QString DeviceCommands::BackupFolder() const
{
    return QDir(m_dataDirectory).filePath(QStringLiteral("Backups"));
}

// Closes the link and clears the progress bar and busy cursor. It is called on every path that
// ends a device operation.
void DeviceCommands::Finish()
{
    m_link.CloseLink();
    m_reporter.Progress(0, 0);
    m_reporter.BusyCursor(false);
}

// The reporter's status text is set only once both the QEV and the unit answer.
DeviceFailure DeviceCommands::Connect(int statusText)
{
    m_reporter.BusyCursor(true);
    if (m_link.OpenLink() != KelmLink::Success)
        return Fail(DeviceFailure::NoContactWithQev);
    if (m_link.CheckPresence() != KelmLink::Success)
        return Fail(DeviceFailure::NoContactWithUnit);
    m_reporter.StatusText(TextTable::Text(statusText));
    m_reporter.RepaintOnce();
    return DeviceFailure::None;
}

// An interruption takes precedence over the failure given, so the status tells whether writing had
// begun and whether a backup exists.
DeviceFailure DeviceCommands::Fail(DeviceFailure failure)
{
    if (Interrupted())
        return StopInterrupted();
    Finish();
    const int text = FailureText(failure);
    m_reporter.StatusText(TextTable::Text(text));
    m_reporter.Message(Kind::Error, text);
    return failure;
}

// Resets the block counter that ReadRange and WriteRange advance. ReadProvenImage may raise the
// total later for a second read.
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
    // A failed block does not stop the loop: later blocks are still read and only the overall
    // result reports the failure. Only an interruption ends the loop early.
    for (int address = first; address <= last; address += KelmLink::BlockSize) {
        if (Interrupted())
            return KelmLink::ReadFailed;
        const int blockLast = std::min(last, address + KelmLink::BlockSize - 1);
        // The whole image buffer is passed, so each block lands at its own address within it.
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
        // The first block actually about to be written marks the write as begun, which puts the
        // in-progress record in the log and changes what an interruption reports.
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

DeviceResult DeviceCommands::Traced(const char *command, DeviceResult result)
{
    // The log number both names the outcome in the trace and, when it is a failure, selects the
    // text whose first line is quoted.
    const int number = result.LogNumber();
    QString meaning;
    if (result.failure == DeviceFailure::None)
        meaning = QStringLiteral("success");
    else if (result.failure == DeviceFailure::Declined)
        meaning = QStringLiteral("nothing written, as chosen");
    else if (result.failure == DeviceFailure::BackupFailed)
        meaning = QStringLiteral("no backup, nothing written");
    else
        meaning = QStringLiteral("text %1 \"%2\"").arg(number).arg(TextTable::Text(number).section(u'\n', 0, 0));
    m_link.TraceNote(QStringLiteral("%1 ended: result %2 (%3)").arg(QLatin1String(command)).arg(number).arg(meaning));
    return result;
}

DeviceResult DeviceCommands::ReadFromDevice(const FieldLists &lists)
{
    BeginRecord("read");
    // Traced runs before Logged, so the trace note is written before the service log is completed.
    return Logged(Traced("Read From Device", RunReadFromDevice(lists)));
}

// The factory area is read first and passed to SeenFactory, then the whole image is read and
// checked. A wrong product type stops with a message and does not count as a read failure.
DeviceFailure DeviceCommands::ReadUnit(ImageBuffer &unit, ImageProof &proof)
{
    if (const DeviceFailure failed = Connect(TextId::Reading); failed != DeviceFailure::None)
        return failed;
    // Counts the factory area plus one whole image. A second read in ReadProvenImage adds its
    // blocks to the total.
    BeginProgress(BlockCount(Addr::FactoryAreaFirst, Addr::FactoryAreaLast) + BlockCount(0, ImageSize - 1));
    if (ReadRange(unit, Addr::FactoryAreaFirst, Addr::FactoryAreaLast) != KelmLink::Success)
        return Fail(DeviceFailure::NoContactWithUnit);
    SeenFactory(unit);
    proof = ReadProvenImage(unit);
    if (proof == ImageProof::ReadFailed)
        return Fail(DeviceFailure::ReadFailed);
    // A read does not change the unit, so the CRC before and after are the same byte.
    m_record.crcBefore = m_record.crcAfter = unit[Addr::Crc];
    if (proof == ImageProof::WrongType)
        return Stop(DeviceFailure::WrongProductType);
    return DeviceFailure::None;
}

DeviceResult DeviceCommands::RunReadFromDevice(const FieldLists &lists)
{
    DeviceResult result;
    ImageProof proof = ImageProof::ReadFailed;
    result.failure = ReadUnit(result.image, proof);
    if (!result.Succeeded())
        return result;
    // The link stays open until Finish below; only the progress bar and cursor are cleared here.
    m_reporter.Progress(0, 0);
    m_reporter.BusyCursor(false);

    // An image that could not be proven is shown all the same, but never as a good one.
    if (proof != ImageProof::Proven) {
        m_reporter.StatusText(QString());
        m_reporter.Message(Kind::Error, TextId::ImageUnproven);
        result.failure = DeviceFailure::ImageUnproven;
    }
    std::vector<FieldShown> shown;
    // Decoding runs even on an unproven image, so a field out of range replaces ImageUnproven as
    // the failure.
    result.refusedField = FieldForm::Decode(result.image, Origin::ReadFromUnit, lists, QLocale(), shown);
    if (result.refusedField)
        result.failure = DeviceFailure::FieldOutOfRange;
    // imageTaken is set on every path that gets this far, so callers show or save the image even
    // when failure is set.
    result.imageTaken = true;
    Finish();
    return result;
}

void DeviceCommands::ReportWriteDone(const DeviceResult &write)
{
    // Only a success gets a message. When the unit's clock stopped, the restart note is given
    // instead of the success text.
    if (write.Succeeded())
        m_reporter.Message(Kind::Information, write.unitClockStopped ? TextId::RestartUnitClock : TextId::WriteSucceeded);
}

void DeviceCommands::ReportReadTaken(const DeviceResult &read)
{
    if (!read.imageTaken)
        return;
    // A refused field is reported before the success check. An unproven image with no refused
    // field gets no message here, since RunReadFromDevice already gave one.
    if (const std::optional<FieldRefusal> &refused = read.refusedField) {
        m_reporter.Message(Kind::Error, TextId::FieldOutOfRange,
                           {refused->field, QString::number(refused->address), refused->content});
    } else if (read.Succeeded()) {
        m_reporter.StatusText(TextTable::Text(TextId::ReadSucceeded));
        m_reporter.Message(Kind::Information, TextId::ReadSucceeded);
    }
}

DeviceResult DeviceCommands::RunReadForComparison()
{
    DeviceResult result;
    ImageProof proof = ImageProof::ReadFailed;
    result.failure = ReadUnit(result.image, proof);
    if (!result.Succeeded())
        return result;
    // Unlike a read, the link is closed before the proof is judged, and the status text is
    // cleared.
    Finish();
    m_reporter.StatusText(QString());
    result.imageTaken = true;
    if (proof != ImageProof::Proven) {
        m_reporter.Message(Kind::Error, TextId::ImageUnproven);
        result.failure = DeviceFailure::ImageUnproven;
    }
    return result;
}

DeviceResult DeviceCommands::WriteToDevice(KelmData &data, bool timeScheduleChecked)
{
    BeginRecord("write");
    return Logged(Traced("Write To Device", WriteImage(data, WritePlan::Mode::Configure, timeScheduleChecked)));
}

DeviceResult DeviceCommands::RestoreToDevice(KelmData &data, bool timeScheduleChecked)
{
    BeginRecord("restore");
    return Logged(Traced("Restore To Device", WriteImage(data, WritePlan::Mode::Restore, timeScheduleChecked)));
}

DeviceFailure DeviceCommands::CheckUnitFits(const ImageBuffer &image, const ImageBuffer &unit, WritePlan::Mode mode)
{
    if (!KelmData::HasKelmProductType(unit))
        return Stop(DeviceFailure::WrongProductType);
    // Only restore compares serial numbers; write only requires the KELM product type.
    if (mode == WritePlan::Mode::Restore && !m_otherUnitAllowed
        && KelmData::SerialNumber(image) != KelmData::SerialNumber(unit))
        return Stop(DeviceFailure::OtherUnit,
                    {QString::number(KelmData::SerialNumber(image)), QString::number(KelmData::SerialNumber(unit))});
    return DeviceFailure::None;
}

DeviceResult DeviceCommands::WriteImage(KelmData &data, WritePlan::Mode mode, bool timeScheduleChecked)
{
    ImageBuffer &unit = data.ReadBackImage;
    DeviceResult result;
    result.failure = Connect(TextId::Writing);
    if (!result.Succeeded())
        return result;

    // Without a backup nothing reads the unit's CRC byte: it is read with the
    // first bytes, so the log still knows what the unit held.
    const bool crcByItself = !m_backups;
    BeginProgress(BlockCount(0, HeadLast) + BlockCount(Addr::FactoryAreaFirst, Addr::FactoryAreaLast)
                  + (crcByItself ? 1 : 0));
    // The head, the factory area and, without backups, the CRC byte are read. Any failed read ends
    // with NoContactWithUnit.
    if (ReadRange(unit, 0, HeadLast) != KelmLink::Success
        || ReadRange(unit, Addr::FactoryAreaFirst, Addr::FactoryAreaLast) != KelmLink::Success
        || (crcByItself && ReadRange(unit, Addr::Crc, Addr::Crc) != KelmLink::Success)) {
        result.failure = Fail(DeviceFailure::NoContactWithUnit);
        return result;
    }
    SeenFactory(unit);
    if (crcByItself)
        m_record.crcBefore = unit[Addr::Crc];
    // Checked against the unit's bytes just read, before anything is planned or written.
    result.failure = CheckUnitFits(data.EditedImage, unit, mode);
    if (!result.Succeeded())
        return result;

    // The plan may change the edited image, and the changed image is what gets written and later
    // compared with the read-back.
    const WritePlan plan = WritePlan::Make(data.EditedImage, unit, mode, timeScheduleChecked);
    data.EditedImage = plan.image;
    for (const int warning : plan.warnings)
        m_reporter.Message(Kind::Warning, warning);
    result.warnings = plan.warnings;
    // Warnings are reported before this check, so they are shown even when the schedule cannot be
    // written.
    if (plan.scheduleNotSupported) {
        result.failure = Fail(DeviceFailure::ScheduleNotSupported);
        return result;
    }
    result.failure = ExecuteWrite(plan, data);
    // The clock note counts only when the whole write and verification succeeded.
    result.unitClockStopped = result.Succeeded() && plan.clockNote;
    return result;
}

DeviceFailure DeviceCommands::ExecuteWrite(const WritePlan &plan, KelmData &data)
{
    const ImageBuffer &image = data.EditedImage;
    ImageBuffer &unit = data.ReadBackImage;
    int writeBlocks = 0;
    for (const WritePlan::Range &range : plan.ranges)
        writeBlocks += BlockCount(range.first, range.last);
    // With backups on, one whole-image read for the backup is counted before the plan's write
    // blocks. For example, ranges 0..31 and one byte give 16 + 2 + 1 = 19 blocks.
    BeginProgress((m_backups ? BlockCount(0, ImageSize - 1) : 0) + writeBlocks);
    if (const DeviceFailure failed = BackUpUnit(); failed != DeviceFailure::None)
        return failed;

    // The record keeps the full image being written, not only the ranges the plan sends.
    m_record.imageWritten = QByteArray(reinterpret_cast<const char *>(image.data()), ImageSize);
    // Every range is tried whatever the earlier ones returned. A block that
    // got no answer at all counts as a failed write here too, not only in
    // the verification: the unit may or may not have taken it.
    int failures = 0;
    for (const WritePlan::Range &range : plan.ranges)
        failures += WriteRange(image, range.first, range.last) != KelmLink::Success;
    // Any range that failed fails the whole write before verification starts.
    if (failures > 0)
        return Fail(DeviceFailure::WriteFailed);

    m_reporter.StatusText(TextTable::Text(TextId::Verifying));
    m_reporter.RepaintOnce();
    // Verification gets a progress count of its own, one whole image.
    BeginProgress(BlockCount(0, ImageSize - 1));
    if (ReadRange(unit, 0, ImageSize - 1) != KelmLink::Success)
        return Fail(DeviceFailure::VerifyFailed);
    m_record.crcAfter = unit[Addr::Crc];
    // Verified are the bytes up to the CRC and the clock stamp range. Bytes outside them are not
    // compared.
    if (!data.CompareWithReadBack(0, Addr::Crc)
        || !data.CompareWithReadBack(Addr::ClockStampFirst, Addr::ClockStampLast))
        return Fail(DeviceFailure::VerifyFailed);

    m_reporter.StatusText(TextTable::Text(TextId::Done));
    Finish();
    return DeviceFailure::None;
}

DeviceResult DeviceCommands::ChangeDeviceRadioCodes(KelmData &data)
{
    BeginRecord("codes");
    DeviceResult result;
    result.failure = RunChangeDeviceRadioCodes(data);
    return Logged(Traced("Change Device Radio Codes", result));
}

// The first steps are not ReadUnit's: the unit's answer is tested with one
// factory byte, and a QEV or unit that does not answer counts as a failed
// read unless connect failures are to be named.
DeviceFailure DeviceCommands::RunChangeDeviceRadioCodes(KelmData &data)
{
    ImageBuffer unit{};
    m_reporter.BusyCursor(true);
    // ReadFailed is the failure reported when the link or presence check fails and
    // m_nameConnectFailures is off.
    DeviceFailure readFailure = DeviceFailure::ReadFailed;
    ImageProof proof = ImageProof::ReadFailed;
    if (m_link.OpenLink() != KelmLink::Success) {
        readFailure = m_nameConnectFailures ? DeviceFailure::NoContactWithQev : DeviceFailure::ReadFailed;
    } else if (m_link.CheckPresence() != KelmLink::Success) {
        readFailure = m_nameConnectFailures ? DeviceFailure::NoContactWithUnit : DeviceFailure::ReadFailed;
    } else {
        // Progress counts one factory byte and one whole image.
        BeginProgress(BlockCount(Addr::FactoryAreaFirst, Addr::FactoryAreaFirst) + BlockCount(0, ImageSize - 1));
        if (ReadRange(unit, Addr::FactoryAreaFirst, Addr::FactoryAreaFirst) != KelmLink::Success)
            return Fail(DeviceFailure::NoContactWithUnit);
        proof = ReadProvenImage(unit);
        // SeenFactory and the CRC before are recorded for any image that was read, even an
        // unproven one.
        if (proof != ImageProof::ReadFailed) {
            SeenFactory(unit);
            m_record.crcBefore = unit[Addr::Crc];
        }
        if (proof == ImageProof::WrongType)
            return Stop(DeviceFailure::WrongProductType);
    }
    m_reporter.Progress(0, 0);
    m_reporter.BusyCursor(false);
    if (proof == ImageProof::ReadFailed)
        return Fail(readFailure);
    // The new CRC is worked out over this image: one that is not proven, or
    // whose own CRC is wrong, would be sealed as good. The whole configuration
    // has to be written instead, as the message says.
    if (proof != ImageProof::Proven)
        return Stop(DeviceFailure::ImageUnproven);

    RadioCodeTexts oldCodes;
    for (int i = 0; i < RadioCodeCount; ++i)
        oldCodes[i] = KelmData::RadioCodeToText(unit[RadioCodeAddresses[i]], unit[RadioCodeAddresses[i] + 1]);
    RadioCodeTexts newCodes = oldCodes;
    if (!m_reporter.AskRadioCodes(oldCodes, newCodes)) {
        Finish();
        return DeviceFailure::Declined;
    }

    // The image just read is the whole unit as it was: it is the backup.
    if (const DeviceFailure failed = SaveBackup(unit); failed != DeviceFailure::None)
        return failed;

    for (int i = 0; i < RadioCodeCount; ++i)
        KelmData::TextToRadioCode(newCodes[i], unit[RadioCodeAddresses[i]], unit[RadioCodeAddresses[i] + 1]);
    // Version-1 units hold a second copy of the bytes from DoorClosedRadioCode up to
    // InputClosedRadioCode, so that copy is updated too before the CRC is computed.
    if (KelmData::IsVersion1(unit))
        std::copy(unit.begin() + Addr::DoorClosedRadioCode, unit.begin() + Addr::InputClosedRadioCode,
                  unit.begin() + AddrVersion1::DoorClosedRadioCodeCopy);
    // The CRC is recomputed over the changed image; this is sound only because the image was
    // proven above.
    unit[Addr::Crc] = KelmData::ImageCrc(unit);
    m_record.imageWritten = QByteArray(reinterpret_cast<const char *>(unit.data()), ImageSize);

    // Every byte written is read back: the codes and the CRC that covers them.
    BeginProgress(2 * (BlockCount(0, HeadLast) + BlockCount(Addr::Crc, Addr::Crc)));
    if (WriteRange(unit, 0, HeadLast) != KelmLink::Success || WriteRange(unit, Addr::Crc, Addr::Crc) != KelmLink::Success)
        return Fail(DeviceFailure::WriteFailed);
    if (ReadRange(data.ReadBackImage, 0, HeadLast) != KelmLink::Success
        || ReadRange(data.ReadBackImage, Addr::Crc, Addr::Crc) != KelmLink::Success)
        return Fail(DeviceFailure::VerifyFailed);
    Finish();
    // The link is already closed here, so a mismatch is reported through Fail after Finish has
    // run.
    if (!KelmData::CompareImages(data.ReadBackImage, unit, 0, HeadLast)
        || !KelmData::CompareImages(data.ReadBackImage, unit, Addr::Crc, Addr::Crc))
        return Fail(DeviceFailure::VerifyFailed);
    m_record.crcAfter = data.ReadBackImage[Addr::Crc];
    m_reporter.StatusText(TextTable::Text(TextId::Done));
    m_reporter.Message(Kind::Information, TextId::WriteSucceeded);
    return DeviceFailure::None;
}

DeviceFailure DeviceCommands::GoOnWithoutBackup()
{
    m_reporter.StatusText(TextTable::Text(TextId::WritingWithoutBackup));
    m_reporter.RepaintOnce();
    return DeviceFailure::None;
}

DeviceFailure DeviceCommands::BackUpUnit()
{
    // With backups off, the unit is not read again and the write goes on with a status note.
    if (!m_backups)
        return GoOnWithoutBackup();
    ImageBuffer unitImage{};
    const ImageProof proof = ReadProvenImage(unitImage);
    if (proof == ImageProof::ReadFailed)
        return Fail(DeviceFailure::NoContactWithUnit);
    // The CRC before is recorded from this read even when the product type is wrong.
    m_record.crcBefore = unitImage[Addr::Crc];
    if (proof == ImageProof::WrongType)
        return Stop(DeviceFailure::WrongProductType);
    // Two reads that differ prove nothing about the unit: no backup, no write.
    if (proof == ImageProof::Unproven)
        return Stop(DeviceFailure::ImageUnproven);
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
    // The second read adds its blocks to the progress total, so the bar does not run past the end.
    m_blocksTotal += BlockCount(0, ImageSize - 1);
    if (ReadRange(image, 0, ImageSize - 1) != KelmLink::Success)
        return ImageProof::ReadFailed;
    if (proven(image))
        return ImageProof::Proven;
    if (!KelmData::HasKelmProductType(image))
        return ImageProof::WrongType;
    // The same bytes twice with a wrong CRC are the unit's own state, while differing reads are a
    // transfer slip.
    return image == first ? ImageProof::UnitCrcWrong : ImageProof::Unproven;
}

DeviceFailure DeviceCommands::Stop(DeviceFailure failure, const QStringList &args)
{
    if (Interrupted())
        return StopInterrupted();
    return Stopped(failure, args);
}

DeviceFailure DeviceCommands::Stopped(DeviceFailure failure, const QStringList &args)
{
    Finish();
    m_reporter.StatusText(QString());
    m_reporter.Message(Kind::Error, FailureText(failure), args);
    return failure;
}

bool DeviceCommands::Interrupted() const
{
    // No interruption flag set means never interrupted; any non-zero value means interrupted.
    return m_interruption && *m_interruption != 0;
}

DeviceFailure DeviceCommands::StopInterrupted()
{
    // Before any block was written the unit is unchanged. After that, the message names the backup
    // when one was saved.
    if (!m_writeBegun)
        return Stopped(DeviceFailure::Interrupted);
    if (m_lastBackup.isEmpty())
        return Stopped(DeviceFailure::InterruptedWithoutBackup);
    return Stopped(DeviceFailure::InterruptedAfterBackup, {QDir::toNativeSeparators(m_lastBackup)});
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
    // The log's id is kept so that Logged later completes this same record.
    if (m_log->Add(record))
        m_record.id = record.id;
}

DeviceFailure DeviceCommands::SaveBackup(const ImageBuffer &image)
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
        reason = TextTable::Text(TextId::BackupCrcWrong);
    } else {
        // A folder that cannot be made shows in the write's own failure.
        QDir().mkpath(folder);
        saved = ConfigFile::SaveNew(image, folder, stem, path, reason);
    }
    // A failed save asks whether to write anyway. Refusing ends with BackupFailed, while accepting
    // goes on like a write without backups.
    if (!saved) {
        m_link.TraceNote(QStringLiteral("backup %1 not saved: %2").arg(path, reason));
        m_reporter.BusyCursor(false);
        if (!m_reporter.AskWriteWithoutBackup(QDir::toNativeSeparators(path), reason)) {
            Finish();
            m_reporter.StatusText(QString());
            return DeviceFailure::BackupFailed;
        }
        m_reporter.BusyCursor(true);
        return GoOnWithoutBackup();
    }
    // The path is kept for the log record and for the message after an interruption.
    m_lastBackup = path;
    m_reporter.BackupSaved(path);
    return DeviceFailure::None;
}

void DeviceCommands::SetServiceLog(ServiceLog *log, const QString &configFile)
{
    m_log = log;
    m_configFile = configFile;
}

DeviceResult DeviceCommands::ReadForComparison()
{
    BeginRecord("compare");
    return Logged(Traced("Compare", RunReadForComparison()));
}

void DeviceCommands::BeginRecord(const char *command)
{
    // Every per-command field is reset, so one command's backup, log problem or write state never
    // carries into the next.
    m_record = ServiceRecord();
    m_record.command = QLatin1String(command);
    m_lastBackup.clear();
    m_logProblem.clear();
    m_writeBegun = false;
}

DeviceResult DeviceCommands::Logged(DeviceResult result)
{
    if (!m_log)
        return result;
    m_record.time = m_now();
    m_record.result = result.LogNumber();
    m_record.configFile = m_configFile;
    m_record.backupPath = m_lastBackup;
    // A failed completion leaves a message naming the log's error. Otherwise any deferred note
    // from the log is kept as the problem text.
    if (!m_log->Complete(m_record))
        m_logProblem = TextTable::Format(TextId::ServiceLogNotWritten, {m_log->LastError()});
    else
        m_logProblem = m_log->Deferred();
    return result;
}
