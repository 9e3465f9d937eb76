#include "DeviceTestSupport.h"

#include "FieldCompare.h"
#include "KelmIni.h"
#include "ServiceLog.h"
#include "TestSupport.h"
#include "TextTable.h"
#include "WritePlan.h"

#include <QDir>

namespace {

// The block the faults garble: read only as part of a whole image (and the
// write's verification), never by the first reads of a command.
constexpr int GarbledBlock = 16;

// Lists without rows: a list field shows its code, the same on both sides.
class NoLists : public FieldLists
{
public:
    const CodeList &Codes(const FieldInfo &field) const override
    {
        return field.list == ValueList::AlarmTypes ? alarmTypes
            : field.list == ValueList::DoorMatSensorTypes ? sensors
                                                          : regions;
    }
    QString RowName(const FieldInfo &, int) const override { return QString(); }
    const KelmIni &Ini() const override { return ini; }

    CodeList alarmTypes{ListLimit::AlarmType};
    CodeList sensors{ListLimit::DoorMatSensorType};
    CodeList regions{ListLimit::DaylightSaving};
    KelmIni ini;
};

QByteArray UnitWithWrongCrc()
{
    QByteArray memory = UnitMemory();
    memory[Addr::Crc] = char(quint8(memory[Addr::Crc]) ^ 0x5A);
    return memory;
}

enum class Command { Read, Compare, Write, Codes };

const char *Name(Command command)
{
    switch (command) {
    case Command::Read:
        return "read";
    case Command::Compare:
        return "compare";
    case Command::Write:
        return "write";
    case Command::Codes:
        return "codes";
    }
    return "";
}

class ProvenImage : public DeviceFixture
{
protected:
    int Run(Command command)
    {
        reporter.dialogNewCodes = {QStringLiteral("C0DE"), QStringLiteral("2222"), QStringLiteral("3333"),
                                   QStringLiteral("4444"), QStringLiteral("5555")};
        data.EditedImage = ToImage(UnitMemory());
        data.EditedImage[Addr::InPassageDelay] = 44;
        switch (command) {
        case Command::Read: {
            // Taken as the window takes it.
            const DeviceResult read = ReadAndReport(*commands, lists);
            if (read.imageTaken)
                data.EditedImage = read.image;
            return read.LogNumber();
        }
        case Command::Compare:
            return commands->ReadForComparison().LogNumber();
        case Command::Write:
            return WriteAndReport(*commands, data, false).LogNumber();
        case Command::Codes:
            return commands->ChangeDeviceRadioCodes(data).LogNumber();
        }
        return -1;
    }

    int WholeReads() const
    {
        int reads = 0;
        for (const QByteArray &command : Commands('R'))
            reads += command.startsWith(QByteArrayLiteral("R0010"));
        return reads;
    }
};

TEST_F(ProvenImage, AWholeImageReadWrongOnceIsReadAgainAndTheCommandGoesOn)
{
    for (const Command command : {Command::Read, Command::Compare, Command::Write, Command::Codes}) {
        SCOPED_TRACE(Name(command));
        QDir(dataDir.filePath(QStringLiteral("Backups"))).removeRecursively();
        const QByteArray before = UnitMemory();
        StartUnit(before, {{SimFault::GarbleReadOnce, GarbledBlock}});
        EXPECT_EQ(Run(command), 0);
        EXPECT_FALSE(reporter.Numbers().contains(11434));
        if (command == Command::Read) {
            EXPECT_EQ(FromImage(data.EditedImage), before);
        }
        if (command == Command::Write || command == Command::Codes) {
            ASSERT_EQ(Backups().size(), 1);
            EXPECT_EQ(TestSupport::ReadAll(dataDir.filePath(QStringLiteral("Backups/")) + Backups()[0]), before);
            EXPECT_TRUE(KelmData::CheckImageCrc(ToImage(UnitNow())));
        }
        reporter = RecordingReporter();
    }
}

// Two reads that differ prove nothing: a command that would rely on the image
// stops before anything is written and keeps no backup; a read shows it only
// with 11434, never as a good read.
TEST_F(ProvenImage, AnImageThatStaysWrongIsNeverReliedOn)
{
    struct Case
    {
        Command command;
        int result;
    };
    const Case cases[] = {
        {Command::Read, 11434}, {Command::Compare, 11434}, {Command::Write, 11434}, {Command::Codes, 11434},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Name(c.command));
        const QByteArray before = UnitMemory();
        StartUnit(before, {{SimFault::GarbleRead, GarbledBlock}});
        EXPECT_EQ(Run(c.command), c.result);
        EXPECT_EQ(WholeReads(), 2);
        EXPECT_TRUE(Commands('W').isEmpty());
        EXPECT_EQ(UnitNow(), before);
        EXPECT_TRUE(Backups().isEmpty());
        EXPECT_EQ(reporter.Numbers(), QList<int>{11434});
        EXPECT_FALSE(reporter.statusTexts.contains(TextTable::Text(11305)));
        EXPECT_FALSE(link.IsOpen());
        EXPECT_EQ(reporter.dialogShown, 0);
        reporter = RecordingReporter();
    }
}

// A unit that holds a wrong CRC reads the same twice. The radio codes are not
// sealed over it; a write asks first, since such a copy could never be restored.
TEST_F(ProvenImage, AUnitWhoseOwnCrcIsWrong)
{
    StartUnit(UnitWithWrongCrc());
    EXPECT_EQ(Run(Command::Codes), 11434);
    EXPECT_TRUE(Commands('W').isEmpty());
    EXPECT_TRUE(Backups().isEmpty());

    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        reporter = RecordingReporter();
        reporter.writeWithoutBackup = yes;
        StartUnit(UnitWithWrongCrc());
        EXPECT_EQ(Run(Command::Write), yes ? 0 : DeviceResult::LoggedBackupFailed);
        ASSERT_EQ(reporter.backupQuestions.size(), 1);
        EXPECT_TRUE(reporter.backupQuestions[0].endsWith(TextTable::Text(11678)));
        EXPECT_TRUE(Backups().isEmpty());
        EXPECT_EQ(Commands('W').isEmpty(), !yes);
        EXPECT_EQ(KelmData::CheckImageCrc(ToImage(UnitNow())), yes);
    }

    reporter = RecordingReporter();
    StartUnit(UnitWithWrongCrc());
    EXPECT_EQ(Run(Command::Read), 11434);
    EXPECT_EQ(FromImage(data.EditedImage), UnitWithWrongCrc());
}

// The record of a write is in the log before the first write command and is
// completed at the end; a write without a backup still logs the CRC before.
class LogWatchingReporter : public RecordingReporter
{
public:
    ServiceLog *log = nullptr;
    int firstWriteBlock = 0; // the progress count of the first block written
    int writeTotal = 0;      // and the count of the write's stretch
    std::vector<ServiceRecord> seenDuringWrite;
    volatile std::sig_atomic_t *interruptAt = nullptr;

    void Progress(int done, int total) override
    {
        RecordingReporter::Progress(done, total);
        if (done != firstWriteBlock || total != writeTotal || !seenDuringWrite.empty())
            return;
        if (log)
            log->Records(seenDuringWrite);
        if (interruptAt)
            *interruptAt = 1;
    }
};

class WriteRecord : public DeviceFixture
{
protected:
    void SetUp() override
    {
        log = std::make_unique<ServiceLog>(dataDir.path());
        watcher.log = log.get();
    }

    DeviceCommands Commands(bool backups)
    {
        // The backup's 16 blocks come first when there is one.
        watcher.firstWriteBlock = backups ? 17 : 1;
        // Byte 0, 14..224 and the clock stamp: 16 blocks.
        watcher.writeTotal = (backups ? 16 : 0) + 16;
        DeviceCommands made(link, watcher, dataDir.path());
        made.SetServiceLog(log.get(), QStringLiteral("/configs/a.Kelm"));
        made.SetBackups(backups);
        return made;
    }

    std::vector<ServiceRecord> Records()
    {
        std::vector<ServiceRecord> records;
        EXPECT_TRUE(log->Records(records));
        return records;
    }

    std::unique_ptr<ServiceLog> log;
    LogWatchingReporter watcher;
};

TEST_F(WriteRecord, IsInTheLogAsInProgressBeforeTheFirstBlockIsWrittenAndCompletedAtTheEnd)
{
    for (const bool backups : {true, false}) {
        SCOPED_TRACE(backups);
        const QByteArray before = UnitMemory();
        StartUnit(before);
        watcher.seenDuringWrite.clear();
        DeviceCommands write = Commands(backups);
        data.EditedImage = ToImage(before);
        data.EditedImage[Addr::InPassageDelay] = 44;
        ASSERT_EQ(WriteAndReport(write, data, false).LogNumber(), 0);

        ASSERT_FALSE(watcher.seenDuringWrite.empty());
        const ServiceRecord &during = watcher.seenDuringWrite.front();
        EXPECT_EQ(during.command, QStringLiteral("write"));
        EXPECT_EQ(during.result, ServiceRecord::InProgress);
        EXPECT_EQ(during.crcBefore, quint8(before[Addr::Crc]));
        EXPECT_EQ(during.backupPath.isEmpty(), !backups);

        const std::vector<ServiceRecord> after = Records();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front().id, during.id);
        EXPECT_EQ(after.front().result, 0);
        EXPECT_EQ(after.front().crcBefore, quint8(before[Addr::Crc]));
        EXPECT_EQ(after.front().crcAfter, quint8(UnitNow()[Addr::Crc]));
        EXPECT_EQ(after.size(), backups ? 1u : 2u);
    }
}

TEST_F(WriteRecord, AnInterruptionEndsTheCommandAfterTheBlockInFlightAndNamesTheBackup)
{
    for (const bool backups : {true, false}) {
        SCOPED_TRACE(backups);
        const QByteArray before = UnitMemory();
        StartUnit(before);
        volatile std::sig_atomic_t flag = 0;
        watcher.seenDuringWrite.clear();
        watcher.shown.clear();
        watcher.interruptAt = &flag;
        DeviceCommands write = Commands(backups);
        write.SetInterruption(&flag);
        data.EditedImage = ToImage(before);
        data.EditedImage[Addr::InPassageDelay] = 44;
        const int expected = backups ? 11675 : 11676;
        EXPECT_EQ(WriteAndReport(write, data, false).LogNumber(), expected);
        // Byte 0 went out as its own block; nothing after it.
        EXPECT_EQ(Backups().size(), 1); // the first round's
        EXPECT_EQ(DeviceFixture::Commands('W').size(), 1);
        ASSERT_EQ(watcher.Numbers(), QList<int>{expected});
        if (backups) {
            EXPECT_EQ(watcher.shown[0].args, QStringList{QDir::toNativeSeparators(Records().front().backupPath)});
        }
        EXPECT_FALSE(watcher.shown[0].text.contains(u'\n'));
        EXPECT_EQ(Records().front().result, expected);
        EXPECT_FALSE(link.IsOpen());
    }
}

TEST_F(WriteRecord, AnInterruptionBeforeAnyWriteSaysNothingWasWritten)
{
    const QByteArray before = UnitMemory();
    StartUnit(before);
    volatile std::sig_atomic_t flag = 1;
    DeviceCommands write = Commands(true);
    write.SetInterruption(&flag);
    data.EditedImage = ToImage(before);
    EXPECT_EQ(WriteAndReport(write, data, false).LogNumber(), 11674);
    EXPECT_TRUE(DeviceFixture::Commands('W').isEmpty());
    EXPECT_EQ(UnitNow(), before);
    EXPECT_EQ(watcher.Numbers(), QList<int>{11674});
    EXPECT_EQ(Records().front().result, 11674);
}

// The comparison sees exactly what a write changes: on a version-1.x unit the
// write copies the door's send-alarm flags and alarm types to 16, 17, 32, 33.
TEST_F(ProvenImage, TheComparisonShowsEveryByteTheWritePlanChanges)
{
    QByteArray memory = UnitMemory();
    SetVersion(memory, 1, 5);
    memory[Addr::DoorClosedSendAlarm] = 1;
    memory[Addr::DoorClosedAlarmType] = 3;
    memory[AddrVersion1::DoorClosedSendAlarm] = 0;
    memory[AddrVersion1::DoorClosedAlarmType] = 0;
    memory[AddrVersion1::DoorOpenedSendAlarm] = memory[Addr::DoorOpenedSendAlarm];
    memory[AddrVersion1::DoorOpenedAlarmType] = memory[Addr::DoorOpenedAlarmType];
    SealCrc(memory);
    // The unit's own configuration: every field alike, the copies not.
    const ImageBuffer ours = ToImage(memory);
    std::vector<FieldDifference> differences
        = FieldCompare::Differences(ours, ToImage(memory), NoLists(), QLocale::c());
    QStringList labels;
    for (const FieldDifference &difference : differences) {
        labels << difference.label + QStringLiteral(": ") + difference.ours + QStringLiteral(" -> ") + difference.unit;
        EXPECT_FALSE(difference.notWritten);
    }
    EXPECT_EQ(labels, (QStringList{TextTable::Format(11700, {QStringLiteral("16")}) + QStringLiteral(": 01 -> 00"),
                                   TextTable::Format(11700, {QStringLiteral("32")}) + QStringLiteral(": 03 -> 00")}));

    // The write sends exactly the planned image, and afterwards nothing differs.
    StartUnit(memory);
    data.EditedImage = ours;
    ASSERT_EQ(WriteAndReport(*commands, data, false).LogNumber(), 0);
    const WritePlan plan = WritePlan::Make(ours, ToImage(memory), WritePlan::Mode::Configure, false);
    for (const WritePlan::Range &range : plan.ranges) {
        for (int address = range.first; address <= range.last; ++address)
            EXPECT_EQ(quint8(UnitNow()[address]), plan.image[address]) << address;
    }
    EXPECT_TRUE(FieldCompare::Differences(ours, ToImage(UnitNow()), NoLists(), QLocale::c()).empty());
}

} // namespace
