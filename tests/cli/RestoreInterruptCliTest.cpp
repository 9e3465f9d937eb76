/*
 * Tests the restore command, plus a write and a diff tied to it, against a simulated unit. Each
 * test builds a memory image from UnitMemory() with the Set helpers and seals its CRC. It then
 * starts the simulator with StartUnit or its own SimProcess and runs kelm on the port. Checks read
 * the simulator's memory output, the backups kelm left in the home and the JSON history. Backup()
 * supplies a sealed image that differs from the unit. Restore() writes it as backup.Kelm and
 * restores it to whichever unit was started last, so a unit must be started before each call.
 */
#include "CliTestSupport.h"

#include "KelmData.h"
#include "TestSupport.h"
#include "TextTable.h"

#include <QDate>
#include <QJsonObject>

namespace {

// Adds to CliTest a backup image that differs from the unit, and a helper that restores a given
// image to the unit.
class RestoreCli : public CliTest
{
protected:
    // A backup of the unit of UnitMemory() as a write saves one, with other
    // settings and radio codes, an old clock stamp and a sealed CRC.
    static QByteArray Backup()
    {
        QByteArray saved = UnitMemory();
        // Ten distinct bytes replace the radio codes starting at DoorClosedRadioCode, so a restore
        // that skipped the codes would leave the unit's own codes and fail the check below.
        const char codes[] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A};
        saved.replace(Addr::DoorClosedRadioCode, 10, QByteArray(codes, 10));
        SetByte(saved, Addr::InPassageDelay, 99);
        // An old clock stamp (year byte 25, day index 100, clock set) that a restore must not copy
        // to the unit.
        SetByte(saved, Addr::ClockYear, 25);
        SetWord(saved, Addr::ClockDayOfYear, 100);
        SetByte(saved, Addr::ClockSet, 1);
        // Sealed after every edit; otherwise the restore is refused for its CRC, as the wrongCrc
        // case below shows.
        SealCrc(saved);
        return saved;
    }

    KelmRun Restore(const QByteArray &file, const QStringList &extra = {})
    {
        // The file is rewritten to the same name on each call, and Port() names the simulator of
        // the last StartUnit.
        return Kelm(QStringList{QStringLiteral("restore"), WriteFile(QStringLiteral("backup.Kelm"), file)} + Port()
                    + extra);
    }
};

TEST_F(RestoreCli, WritesTheBackupsSettingsAndCodesWithANewClockStamp)
{
    StartUnit(UnitMemory());
    const QByteArray saved = Backup();
    const KelmRun run = Restore(saved);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray memory = MemoryOut();
    ASSERT_EQ(memory.size(), ImageSize);
    EXPECT_EQ(memory.mid(Addr::DoorClosedRadioCode, 10), saved.mid(Addr::DoorClosedRadioCode, 10));
    EXPECT_EQ(quint8(memory[Addr::InPassageDelay]), 99);
    // Never the backup's old stamp: the clock and its tables are today's.
    EXPECT_EQ(quint8(memory[Addr::ClockYear]), QDate::currentDate().year() - 2000);
    // The clock bytes change after the backup was sealed, so a matching CRC here means kelm sealed
    // the image again after stamping it.
    EXPECT_TRUE(KelmData::CheckImageCrc(ToImage(memory)));
    const QStringList backups = Backups();
    // Exactly one backup, and it holds the unit as it was before the restore.
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(TestSupport::ReadAll(backups[0]), UnitMemory());
}

// What is refused leaves the unit untouched and keeps no backup.
TEST_F(RestoreCli, RefusesWhatWriteWouldRefuseAndABackupOfAnotherUnit)
{
    QByteArray wrongCrc = Backup();
    // Changed after sealing, so the stored CRC no longer matches the bytes.
    wrongCrc[Addr::InPassageDelay] = char(98);
    QByteArray doorMat77 = Backup();
    SetByte(doorMat77, Addr::DoorMatSensorType, 77);
    // Sealed, so the sensor value of 77 is the only fault in this file.
    SealCrc(doorMat77);
    QByteArray otherUnit = Backup();
    // Changing one serial-number byte and resealing makes a valid backup of a different unit.
    SetByte(otherUnit, Addr::SerialNumber + 2, 0x42);
    SealCrc(otherUnit);
    struct Case
    {
        const char *what;
        QByteArray file;
        int status;
        int text;
    };
    const Case cases[] = {
        {"CRC", wrongCrc, 4, 11679},
        {"door-mat sensor 77", doorMat77, 4, 11418},
        {"another unit", otherUnit, 15, 11677},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh unit from the same image for each case, so MemoryOut() can be compared with
        // UnitMemory() to show that the refusal wrote nothing.
        SimProcess unit;
        ASSERT_TRUE(unit.Start({QStringLiteral("--image"), WriteFile(QStringLiteral("unit.bin"), UnitMemory()),
                                QStringLiteral("--memory-out"), MemoryOutPath()}));
        const KelmRun run = Kelm({QStringLiteral("restore"), WriteFile(QStringLiteral("backup.Kelm"), c.file),
                                  QStringLiteral("--port"), unit.Port()});
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        // Compares only the first line of the message text, up to its first '%', so that no
        // filled-in argument has to match.
        EXPECT_TRUE(run.err.contains(TextTable::Text(c.text).section(u'%', 0, 0).section(u'\n', 0, 0)))
            << run.err.toStdString();
        EXPECT_EQ(MemoryOut(), UnitMemory());
        EXPECT_TRUE(Backups().isEmpty());
    }
    // --other-unit writes it, as a write would.
    StartUnit(UnitMemory());
    // The same image that was refused with status 15 is written once --other-unit is given.
    const KelmRun run = Restore(otherUnit, {QStringLiteral("--other-unit")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(quint8(MemoryOut()[Addr::InPassageDelay]), 99);
    // The factory area stays the unit's own.
    EXPECT_EQ(MemoryOut().mid(Addr::FactoryAreaFirst), UnitMemory().mid(Addr::FactoryAreaFirst));
}

TEST_F(RestoreCli, GivesTheVersionWarningsAndTheVerificationOfWrite)
{
    QByteArray unit = UnitMemory();
    SetByte(unit, Addr::ProgramVersionMajor, 1);
    SetByte(unit, Addr::ProgramVersionMinor, 5);
    SealCrc(unit);
    QByteArray saved = Backup();
    // The backup takes the unit's first 16 factory-area bytes, so the two images agree there.
    saved.replace(Addr::FactoryAreaFirst, 16, unit.mid(Addr::FactoryAreaFirst, 16));
    SetByte(saved, Addr::PeekFunctionEnabled, 1);
    SetByte(saved, Addr::TimeScheduleEnabled, 0);
    SealCrc(saved);
    // The simulator's fault makes the unit's memory differ after the write, so the verification
    // step must report it; the expected end status is 10.
    StartUnit(unit, {QStringLiteral("--fault"), QStringLiteral("corrupt-after-write:60")});
    const KelmRun run = Restore(saved);
    // Only the second line of the warning text is matched.
    EXPECT_TRUE(run.err.contains(TextTable::Text(11502).section(u'\n', 1, 1))) << run.err.toStdString();
    EXPECT_EQ(run.status, 10) << run.err.toStdString();
}

// --no-backup reads the CRC byte with the first bytes, so the log knows it.
TEST_F(RestoreCli, WriteWithoutBackupStillLogsTheCrcBefore)
{
    StartUnit(UnitMemory());
    QByteArray config = UnitMemory();
    SetByte(config, Addr::InPassageDelay, 33);
    // With --no-backup no backup file is made, yet the history record must still carry the unit's
    // CRC from before the write.
    const KelmRun run = Kelm(QStringList{QStringLiteral("write"), WriteFile(QStringLiteral("c.Kelm"), config),
                                         QStringLiteral("--no-backup")} + Port());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject record = NewestRecord(Kelm({QStringLiteral("history"), QStringLiteral("--json")}).out);
    EXPECT_EQ(record.value(QStringLiteral("crcBefore")).toInt(), quint8(UnitMemory()[Addr::Crc]));
    EXPECT_EQ(record.value(QStringLiteral("result")).toInt(), 0);
}

// The comparison with a version-1.x unit lists what a write changes there.
TEST_F(RestoreCli, DiffWithAVersion1UnitListsTheBytesTheWriteCopies)
{
    QByteArray unit = UnitMemory();
    SetByte(unit, Addr::ProgramVersionMajor, 1);
    SetByte(unit, Addr::ProgramVersionMinor, 5);
    SetByte(unit, Addr::DoorClosedSendAlarm, 1);
    // The same flag is set to 1 at its current address and to 0 at its version-1 address, so a
    // diff against the file shows the version-1 byte changing from 01 to 00.
    SetByte(unit, AddrVersion1::DoorClosedSendAlarm, 0);
    SealCrc(unit);
    StartUnit(unit);
    const QString file = WriteFile(QStringLiteral("own.Kelm"), unit);
    const KelmRun before = Kelm(QStringList{QStringLiteral("diff"), file, QStringLiteral("--unit")} + Port());
    EXPECT_TRUE(before.out.split(u'\n').contains(TextTable::Format(11700, {QStringLiteral("16")}) + QStringLiteral(": 01 -> 00")))
        << before.out.toStdString();
    // Status 1 means the file and the unit differ.
    EXPECT_EQ(before.status, 1);
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("write"), file} + Port()).status, 0);
    // The write copied the flag into its version-1 address, so the diff that follows no longer
    // lists that byte.
    EXPECT_EQ(MemoryOut()[AddrVersion1::DoorClosedSendAlarm], char(1));
    const KelmRun after = Kelm(QStringList{QStringLiteral("diff"), file, QStringLiteral("--unit")} + Port());
    EXPECT_FALSE(after.out.contains(TextTable::Format(11700, {QStringLiteral("16")}))) << after.out.toStdString();
}

} // namespace
