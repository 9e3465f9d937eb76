/*
 * Tests writing an edited configuration image to a simulated unit through WriteAndReport, using
 * the fixture's shared data, reporter, link, commands and simulator. Each test first builds the
 * unit's memory with UnitMemory, SetVersion and SealCrc, then starts the simulator with any
 * injected faults and puts a window image into data.EditedImage before calling WriteAndReport.
 * Afterwards it checks the returned log number, the message numbers the reporter received, the 'W'
 * and 'R' commands the simulator saw, the unit's memory, and the backup files. The parameterised
 * suite maps fault, version and option combinations to outcomes. The step tests check which byte
 * ranges are merged, the order of blocks, backup naming and restore.
 */
#include "DeviceTestSupport.h"

#include "TestSupport.h"
#include "TextTable.h"

#include <QDir>
#include <QFile>

namespace {

// The window's packed image: the shipped default with edits, a clock stamp
// and summer-time bytes, and bytes the unit must override.
ImageBuffer WindowImage()
{
    // Starts from the shipped default image and resizes it to ImageSize, so every address assigned
    // below lies inside the buffer whatever length the file has.
    QByteArray memory = TestSupport::ReadAll(TestSupport::SourcePath(QStringLiteral("src/resources/Default.b")));
    memory.resize(ImageSize);
    // The step test for a unit below version 2.8 relies on this 3 differing from the 0 it puts
    // into the unit's byte 0.
    memory[Addr::EquipmentType] = 3;
    // Bytes 1..13 get a pattern the unit is unlikely to hold, so a later SameBytes check shows
    // whether these bytes came from the window or stayed the unit's.
    for (int a = 1; a <= 13; ++a)
        memory[a] = char(0x55);
    memory[Addr::InPassageDelay] = 42;
    memory[Addr::OutPassageDelay] = 17;
    memory[Addr::DoorClosedSendAlarm] = 1;
    memory[Addr::DoorOpenedSendAlarm] = 0;
    // The values 9 and 8 are looked for again at the version-1 door-copy addresses after a write
    // to a version 1.5 unit.
    memory[Addr::DoorClosedAlarmType] = 9;
    memory[Addr::DoorOpenedAlarmType] = 8;
    // Auto reset, peek and ignore-switch start off; the parameterised test turns each on
    // separately to trigger the version-1 warnings.
    memory[Addr::AutoResetTime] = 0;
    memory[Addr::AutoResetTime + 1] = 0;
    memory[Addr::PeekFunctionEnabled] = 0;
    memory[Addr::IgnorePowerSwitch] = 0;
    // Each summer-time byte gets its own address times 7, truncated to a char, so a byte landing
    // at the wrong address changes the comparison.
    for (int a = Addr::DstBlockFirst; a <= Addr::DstBlockLast; ++a)
        memory[a] = char(a * 7);
    // Seven clock-stamp bytes, compared later over ClockStampFirst..ClockStampLast to prove the
    // clock is written from the window.
    const char clock[] = {26, 1, 88, 12, 30, 15, 1};
    memory.replace(Addr::ClockStampFirst, 7, QByteArray(clock, 7));
    // Filling the factory area with 0xEE makes any write into it visible, because the tests expect
    // the unit's own factory bytes to survive.
    for (int a = Addr::FactoryAreaFirst; a <= Addr::FactoryAreaLast; ++a)
        memory[a] = char(0xEE);
    return ToImage(memory);
}

// Compares the inclusive range first..last of both arrays; for example first 1 and last 13
// compares 13 bytes starting at index 1.
bool SameBytes(const QByteArray &a, const QByteArray &b, int first, int last)
{
    return a.mid(first, last - first + 1) == b.mid(first, last - first + 1);
}

// One row of the failure table: how the unit is set up, which options the window holds, and what
// the write must report and send.
struct WriteCase
{
    const char *name;
    // When true the fixture's NoQev is used and no simulator is started, so the faults list is
    // ignored.
    bool noQev;
    // Faults handed to the simulator; the optional number selects a block or a count, such as
    // SilentBlock 240 or NakWrites 2.
    QList<SimFault> faults;
    // The major and minor version written into the unit's memory by SetVersion before the CRC is
    // sealed.
    int major;
    int minor;
    // Stored at Addr::ProductType; in the table, 6 gives 11431 and no write, while 7 is used
    // everywhere else.
    int productType;
    // Passed straight to WriteAndReport as the schedule flag; with version 2.6 or 1.5 it ends in
    // 11504 and nothing is written.
    bool scheduleChecked;
    // These three switch on bytes in the edited image. On a version 1.5 unit they give 11501,
    // 11502 and 11503 respectively, and on 2.8 they give none.
    bool autoReset;
    bool peek;
    bool ignoreSwitch;
    // The expected LogNumber of the returned DeviceResult; 0 means the write went through.
    int result;
    // Every message number the reporter receives, in order.
    QList<int> numbers;
    // Whether at least one write command is sent, and whether the first one starts with the byte-0
    // prefix "W000001".
    bool written;
    bool byte0Written;
};

// Lets GoogleTest print a parameter by its case name instead of dumping the raw struct bytes.
void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class WriteToDevice : public DeviceFixture, public ::testing::WithParamInterface<WriteCase>
{
};

// For each row, checks the outcome and that the link, busy state and progress display are always
// left closed, whether the write succeeded or failed.
TEST_P(WriteToDevice, ReportsAndWritesAsTheFailureTableSays)
{
    const WriteCase &c = GetParam();
    QByteArray memory = UnitMemory();
    // SetVersion and the product type change the memory, so SealCrc must come after them;
    // otherwise the unit would hold a CRC that no longer matches.
    SetVersion(memory, c.major, c.minor);
    memory[Addr::ProductType] = char(c.productType);
    SealCrc(memory);
    if (c.noQev)
        NoQev();
    else
        StartUnit(memory, c.faults);
    // Set before the write so the check below shows that WriteAndReport leaves the origin as
    // WrittenToUnit.
    data.ConfigOrigin = Origin::WrittenToUnit;
    data.EditedImage = WindowImage();
    // A nonzero second auto-reset byte, here 30, turns auto reset on.
    data.EditedImage[Addr::AutoResetTime + 1] = c.autoReset ? 30 : 0;
    data.EditedImage[Addr::PeekFunctionEnabled] = c.peek ? 1 : 0;
    data.EditedImage[Addr::IgnorePowerSwitch] = c.ignoreSwitch ? 1 : 0;

    const DeviceResult result = WriteAndReport(*commands, data, c.scheduleChecked);
    EXPECT_EQ(result.LogNumber(), c.result);
    EXPECT_EQ(reporter.Numbers(), c.numbers);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(reporter.busy);
    EXPECT_FALSE(reporter.progressShowing);
    EXPECT_EQ(data.ConfigOrigin, Origin::WrittenToUnit);

    const QList<QByteArray> writes = Commands('W');
    EXPECT_EQ(!writes.isEmpty(), c.written);
    EXPECT_EQ(!writes.isEmpty() && writes[0].startsWith("W000001"), c.byte0Written);
    // In the NoQev case no simulator exists, so the memory check only runs when sim is set.
    if (!c.written && sim) {
        EXPECT_EQ(UnitNow(), memory) << "nothing written";
    }
    // The clock-stopped flag must match exactly the cases that report 11405: version 2.7 or 2.8
    // with the schedule checked.
    EXPECT_EQ(result.unitClockStopped, c.numbers.contains(11405));
    // A write that sends anything leaves exactly one backup; a write refused before sending leaves
    // none.
    EXPECT_EQ(Backups().size(), c.written ? 1 : 0);
}

// The first column names each case, and the lambda at the end uses that name as the test name.
// Read failures before any write give 11408, refused or unanswered write blocks give 11407, and a
// read-back mismatch gives 11406. Two NAKs followed by acceptance still succeed.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteToDevice,
    ::testing::Values(
        WriteCase{"NoQev", true, {}, 2, 8, 7, false, false, false, false, 11409, {11409}, false, false},
        WriteCase{"NoAnswerToPresence", false, {{SimFault::SilentPresence}}, 2, 8, 7, false, false, false, false,
                  11408, {11408}, false, false},
        WriteCase{"FirstReadFails", false, {{SimFault::SilentBlock, 0}}, 2, 8, 7, false, false, false, false, 11408,
                  {11408}, false, false},
        WriteCase{"FactoryReadFails", false, {{SimFault::SilentBlock, 240}}, 2, 8, 7, false, false, false, false,
                  11408, {11408}, false, false},
        WriteCase{"BackupReadFails", false, {{SimFault::SilentBlock, 16}}, 2, 8, 7, false, false, false, false,
                  11408, {11408}, false, false},
        WriteCase{"ProductType6", false, {}, 2, 8, 6, false, false, false, false, 11431, {11431}, false, false},
        WriteCase{"WriteRefused", false, {{SimFault::RefuseWrites}}, 2, 8, 7, false, false, false, false, 11407,
                  {11407}, true, true},
        WriteCase{"WriteNakedTwiceThenTaken", false, {{SimFault::NakWrites, 2}}, 2, 8, 7, false, false, false, false,
                  0, {11404}, true, true},
        WriteCase{"ReadBackDiffers", false, {{SimFault::ForgetWrites, 14}}, 2, 8, 7, false, false, false, false,
                  11406, {11406}, true, true},
        WriteCase{"UnansweredWriteBlock", false, {{SimFault::SilentBlock, 14}}, 2, 8, 7, false, false, false, false,
                  11407, {11407}, true, true},
        WriteCase{"V518Schedule", false, {}, 2, 6, 7, true, false, false, false, 11504, {11504}, false, false},
        WriteCase{"V518NoSchedule", false, {}, 2, 6, 7, false, false, false, false, 0, {11404}, true, false},
        WriteCase{"V519Schedule", false, {}, 2, 7, 7, true, false, false, false, 0, {11405}, true, false},
        WriteCase{"V519NoSchedule", false, {}, 2, 7, 7, false, false, false, false, 0, {11404}, true, false},
        WriteCase{"V520Schedule", false, {}, 2, 8, 7, true, false, false, false, 0, {11405}, true, true},
        WriteCase{"V520NoSchedule", false, {}, 2, 8, 7, false, false, false, false, 0, {11404}, true, true},
        WriteCase{"Version1Warnings", false, {}, 1, 5, 7, false, true, true, false, 0, {11501, 11502, 11404}, true,
                  false},
        WriteCase{"Version1WarningsThenSchedule", false, {}, 1, 5, 7, true, true, true, false, 11504,
                  {11501, 11502, 11504}, false, false},
        WriteCase{"Version1AllWarnings", false, {}, 1, 5, 7, false, true, true, true, 0,
                  {11501, 11502, 11503, 11404}, true, false},
        WriteCase{"Version1IgnoreSwitchOnly", false, {}, 1, 5, 7, false, false, false, true, 0, {11503, 11404}, true,
                  false},
        WriteCase{"NewerUnitNoWarnings", false, {}, 2, 8, 7, false, true, true, true, 0, {11404}, true, true}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

class WriteToDeviceSteps : public DeviceFixture
{
};

// Runs a full write to a version-2.8 unit and checks, range by range, where each byte of the
// result came from.
TEST_F(WriteToDeviceSteps, TheUnitHoldsTheWindowsSettingsWithItsOwnBytesAndAValidCrc)
{
    const QByteArray before = UnitMemory();
    StartUnit(before);
    data.EditedImage = WindowImage();
    const QByteArray window = FromImage(data.EditedImage);

    ASSERT_EQ(WriteAndReport(*commands, data, false).LogNumber(), 0);
    const QByteArray after = UnitNow();
    EXPECT_EQ(after[0], window[0]) << "version 2.8 takes byte 0 from the window";
    EXPECT_TRUE(SameBytes(after, before, 1, 13)) << "radio codes stay the unit's";
    // Byte 224 is left out of the window comparison; the whole image is checked through
    // CheckImageCrc instead.
    EXPECT_TRUE(SameBytes(after, window, 14, 223));
    EXPECT_TRUE(KelmData::CheckImageCrc(ToImage(after)));
    // Bytes 225..230 lie between the CRC and the clock stamp and keep the unit's values.
    EXPECT_TRUE(SameBytes(after, before, 225, 230));
    EXPECT_TRUE(SameBytes(after, window, Addr::ClockStampFirst, Addr::ClockStampLast));
    EXPECT_TRUE(SameBytes(after, before, 238, 255)) << "the factory area is never written";
    // The merged image stays in the window's document.
    EXPECT_EQ(FromImage(data.EditedImage), after);
    // Statuses 11401 and 11402 appear along the way, and 11403 is the last one shown.
    EXPECT_EQ(reporter.LastStatus(), TextTable::Text(11403));
    EXPECT_TRUE(reporter.statusTexts.contains(TextTable::Text(11401)));
    EXPECT_TRUE(reporter.statusTexts.contains(TextTable::Text(11402)));

    // Byte 0, then 14..224 in 14 blocks, then the clock.
    const QList<QByteArray> writes = Commands('W');
    // Sixteen writes in total: one for byte 0, fourteen for the settings blocks and one for the
    // clock.
    ASSERT_EQ(writes.size(), 16);
    EXPECT_TRUE(writes[0].startsWith("W000001"));
    EXPECT_TRUE(writes[1].startsWith("W000E10"));
    EXPECT_TRUE(writes[14].startsWith("W00DE03"));
    EXPECT_TRUE(writes[15].startsWith("W00E707"));
}

TEST_F(WriteToDeviceSteps, AUnitBelow28KeepsItsByte0AndTheCrcCoversIt)
{
    // Byte 0 is set to 0 and the CRC resealed afterwards, so the unit starts valid with a byte 0
    // that differs from the window's 3.
    QByteArray before = UnitMemory();
    SetVersion(before, 2, 7);
    before[0] = 0;
    SealCrc(before);
    StartUnit(before);
    data.EditedImage = WindowImage(); // equipment type 3 in the window

    // With the schedule checked, the write still succeeds on version 2.7 but reports 11405, as in
    // the table's V519Schedule row.
    ASSERT_EQ(WriteAndReport(*commands, data, true).LogNumber(), 0);
    const QByteArray after = UnitNow();
    EXPECT_EQ(after[0], 0);
    EXPECT_TRUE(KelmData::CheckImageCrc(ToImage(after))) << "a later read must not find a CRC error";
    EXPECT_EQ(reporter.Numbers(), QList<int>({11405}));
}

// A version-1.5 unit keeps bytes 0..13 and also gets the door settings copied to its version-1
// addresses.
TEST_F(WriteToDeviceSteps, AVersion1UnitKeepsItsBytes0To13AndGetsTheDoorCopies)
{
    QByteArray before = UnitMemory();
    SetVersion(before, 1, 5);
    before[0] = char(0x1A);
    SealCrc(before);
    StartUnit(before);
    data.EditedImage = WindowImage();

    ASSERT_EQ(WriteAndReport(*commands, data, false).LogNumber(), 0);
    const QByteArray after = UnitNow();
    EXPECT_TRUE(SameBytes(after, before, 0, 13));
    EXPECT_EQ(after[AddrVersion1::DoorClosedSendAlarm], after[Addr::DoorClosedSendAlarm]);
    EXPECT_EQ(after[AddrVersion1::DoorOpenedSendAlarm], after[Addr::DoorOpenedSendAlarm]);
    EXPECT_EQ(after[AddrVersion1::DoorClosedAlarmType], 9);
    EXPECT_EQ(after[AddrVersion1::DoorOpenedAlarmType], 8);
    EXPECT_TRUE(KelmData::CheckImageCrc(ToImage(after)));
}

// Under RefuseWrites the run ends on the clock block with no read-back. The write count is three
// times the 16 writes of a successful run.
TEST_F(WriteToDeviceSteps, ARefusedBlockStillLetsTheOtherRangesBeTried)
{
    // Every block is refused; all three ranges are attempted, none verified.
    StartUnit(UnitMemory(), {{SimFault::RefuseWrites}});
    data.EditedImage = WindowImage();
    WriteAndReport(*commands, data, false);
    const QList<QByteArray> commandsSent = sim->Commands();
    ASSERT_FALSE(commandsSent.isEmpty());
    EXPECT_TRUE(commandsSent.last().startsWith("W00E707")) << "no verification after a failed write";
    EXPECT_EQ(Commands('W').size(), 3 * 16);
}

// Writes twice with the clock fixed at the same second, so both backups share the serial and time
// part of the name.
TEST_F(WriteToDeviceSteps, BackupHoldsTheUnitAsItWasUnderItsSerialAndTime)
{
    const QByteArray before = UnitMemory();
    StartUnit(before);
    commands->SetClock([] { return QDateTime(QDate(2026, 12, 11), QTime(12, 0, 5)); });
    data.EditedImage = WindowImage();
    ASSERT_EQ(WriteAndReport(*commands, data, false).LogNumber(), 0);
    data.EditedImage = WindowImage();
    ASSERT_EQ(WriteAndReport(*commands, data, false).LogNumber(), 0);

    // Default.b's serial number is 0x0186A1.
    EXPECT_EQ(Backups(), QStringList({QStringLiteral("KELM-100001-20261211-120005-2.Kelm"),
                                      QStringLiteral("KELM-100001-20261211-120005.Kelm")}));
    // The first backup holds the unit's memory as it was before the first write.
    EXPECT_EQ(TestSupport::ReadAll(commands->BackupFolder() + QStringLiteral("/KELM-100001-20261211-120005.Kelm")),
              before);
    EXPECT_EQ(reporter.backupsSaved,
              QStringList({commands->BackupFolder() + QStringLiteral("/KELM-100001-20261211-120005.Kelm"),
                           commands->BackupFolder() + QStringLiteral("/KELM-100001-20261211-120005-2.Kelm")}));
}

// A backup that cannot be saved: the person decides whether to write without one.
TEST_F(WriteToDeviceSteps, ABackupThatCannotBeSavedAsksWhetherToWriteWithoutOne)
{
    // Runs the refusal case first and the acceptance case second, with a fresh unit and reporter
    // each time.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        StartUnit(UnitMemory());
        // Replacing the reporter drops the link pointer, so it is attached again here.
        reporter = RecordingReporter();
        reporter.link = &link;
        reporter.writeWithoutBackup = yes;
        // A file where the data directory's Backups folder should be.
        QFile blocker(dataDir.filePath(QStringLiteral("Backups")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        data.EditedImage = WindowImage();

        const int result = WriteAndReport(*commands, data, false).LogNumber();
        ASSERT_EQ(reporter.backupQuestions.size(), 1);
        // The question begins with the intended backup path in native separators and must go on to
        // give a reason.
        EXPECT_TRUE(reporter.backupQuestions[0].startsWith(QDir::toNativeSeparators(dataDir.filePath(QStringLiteral("Backups/KELM-")))))
            << qPrintable(reporter.backupQuestions[0]);
        EXPECT_FALSE(reporter.backupQuestions[0].endsWith(QStringLiteral(": "))) << "the reason is named";
        EXPECT_FALSE(link.IsOpen());
        EXPECT_TRUE(reporter.backupsSaved.isEmpty());
        if (yes) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(reporter.statusTexts.contains(TextTable::Text(11666)));
            EXPECT_EQ(reporter.Numbers(), QList<int>({11404}));
            EXPECT_FALSE(Commands('W').isEmpty());
        } else {
            // A refusal ends with LoggedBackupFailed, no writes, no further message and an empty
            // status.
            EXPECT_EQ(result, DeviceResult::LoggedBackupFailed);
            EXPECT_TRUE(Commands('W').isEmpty());
            EXPECT_TRUE(reporter.shown.isEmpty()) << "the question was the message";
            EXPECT_EQ(reporter.LastStatus(), QString());
        }
        // Removing the blocking file lets the next pass and the temporary directory's cleanup go
        // ahead.
        ASSERT_TRUE(QFile::remove(blocker.fileName()));
    }
}

TEST_F(WriteToDeviceSteps, WithoutBackupsNothingIsKeptAndTheStatusSaysSo)
{
    StartUnit(UnitMemory());
    // With backups turned off, status 11666 is still shown and no question is asked.
    commands->SetBackups(false);
    data.EditedImage = WindowImage();
    ASSERT_EQ(WriteAndReport(*commands, data, false).LogNumber(), 0);
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_TRUE(reporter.backupQuestions.isEmpty());
    EXPECT_TRUE(reporter.statusTexts.contains(TextTable::Text(11666)));
    // Only the head, the factory area, the CRC byte (for the log) and the verification are read.
    EXPECT_EQ(Commands('R').size(), 1 + 1 + 1 + 16);
}

// A restore passes true as the fourth argument; the saved head and clock are written, but the
// unit's factory area stays.
TEST_F(WriteToDeviceSteps, RestorePutsBackTheSavedHeadAndClockButKeepsTheFactoryArea)
{
    QByteArray unitMemory = UnitMemory();
    StartUnit(unitMemory);
    QByteArray saved = FromImage(WindowImage());
    // Bytes 0..13 get 0x30 plus their address, values that differ from both the unit's and the
    // window's.
    for (int a = 0; a <= 13; ++a)
        saved[a] = char(0x30 + a);
    // A backup of this unit: its serial number is the unit's.
    saved.replace(Addr::FactoryAreaFirst, 16, unitMemory.mid(Addr::FactoryAreaFirst, 16));
    data.EditedImage = ToImage(saved);

    // The schedule flag is taken from the restored image itself.
    ASSERT_EQ(WriteAndReport(*commands, data, data.EditedImage[Addr::TimeScheduleEnabled] != 0, true).LogNumber(), 0);
    const QByteArray after = UnitNow();
    // Unlike a normal write, a restore also replaces bytes 0..13.
    EXPECT_TRUE(SameBytes(after, saved, 0, 223));
    EXPECT_TRUE(SameBytes(after, saved, Addr::ClockStampFirst, Addr::ClockStampLast));
    EXPECT_TRUE(SameBytes(after, unitMemory, Addr::FactoryAreaFirst, Addr::FactoryAreaLast));
    EXPECT_TRUE(KelmData::CheckImageCrc(ToImage(after)));
    EXPECT_EQ(Backups().size(), 1);
    EXPECT_EQ(reporter.Numbers(), QList<int>({11404}));
}

TEST_F(WriteToDeviceSteps, RestoreOfAScheduleToAnOlderUnitWritesNothing)
{
    QByteArray unitMemory = UnitMemory();
    SetVersion(unitMemory, 2, 6);
    StartUnit(unitMemory);
    data.EditedImage = WindowImage();
    // Copying the unit's factory area into the image makes it a backup of this same unit.
    std::copy(unitMemory.begin() + Addr::FactoryAreaFirst, unitMemory.end(), data.EditedImage.begin() + Addr::FactoryAreaFirst);
    data.EditedImage[Addr::TimeScheduleEnabled] = 1;
    // Version 2.6 with a schedule in the restored image gives 11504 before anything is written.
    EXPECT_EQ(WriteAndReport(*commands, data, data.EditedImage[Addr::TimeScheduleEnabled] != 0, true).LogNumber(), 11504);
    EXPECT_TRUE(Commands('W').isEmpty());
}

TEST_F(WriteToDeviceSteps, ProgressFollowsEveryBlock)
{
    StartUnit(UnitMemory());
    data.EditedImage = WindowImage();
    ASSERT_EQ(WriteAndReport(*commands, data, false).LogNumber(), 0);
    // The backup and the 16 written blocks make the longest stretch.
    EXPECT_EQ(reporter.progressTotalSeen, 32);
}

} // namespace
