/*
 * Checks which addresses each writing command verifies after it writes. The Verification fixture
 * restarts the simulated unit with one address corrupted after every write; a command reports
 * 11406 when it notices the change and 11404 otherwise. Write To Device is checked at every
 * address, Restore at addresses on both sides of the range edges, and Change Device Radio Codes at
 * every address, where only 0..13 and the CRC must be noticed. CommandTrace sets KELM_TRACE and
 * checks that the trace file ends each of three commands with a line naming its result.
 */
#include "DeviceTestSupport.h"

#include "TestLine.h"
#include "TestSupport.h"

namespace {

// A unit whose byte at one address holds another value after every write than
// the writes left there: each command must notice exactly where it verifies.
class Verification : public DeviceFixture
{
protected:
    void StartCorrupting(int address)
    {
        // The old unit is destroyed before the new one is built, so only one is on the line at a
        // time.
        sim.reset();
        // A fresh reporter, so Numbers holds only this address's messages.
        reporter = RecordingReporter();
        StartUnit(UnitMemory(), {{SimFault::CorruptAfterWrite, address}});
        data = KelmData();
    }

    static ImageBuffer ShippedImage()
    {
        // Unlike UnitMemory, no version, product type, codes or CRC are set here.
        QByteArray memory = TestSupport::ReadAll(TestSupport::SourcePath(QStringLiteral("src/resources/Default.b")));
        memory.resize(ImageSize);
        return ToImage(memory);
    }
};

bool WriteVerifies(int address)
{
    // False for 0..Crc and the clock stamp, true elsewhere; the tests expect 11406 exactly where
    // this is false, e.g. address 0 gives false and so 11406.
    return !((address >= 0 && address <= Addr::Crc) || (address >= Addr::ClockStampFirst && address <= Addr::ClockStampLast));
}

TEST_F(Verification, WriteToDeviceProvesEveryByteItCompares)
{
    for (int address = 0; address < ImageSize; ++address) {
        SCOPED_TRACE(address);
        StartCorrupting(address);
        data.EditedImage = ShippedImage();
        const bool differs = !WriteVerifies(address);
        EXPECT_EQ(WriteAndReport(*commands, data, false).LogNumber(), differs ? 11406 : 0);
        // A corruption the write does not compare still ends in the message 11404.
        EXPECT_EQ(reporter.Numbers(), QList<int>{differs ? 11406 : 11404});
    }
}

TEST_F(Verification, RestoreProvesTheSameBytes)
{
    // Addresses picked on both sides of the range edges.
    for (const int address : {0, 13, 14, 223, 224, 225, 230, 231, 237, 238, 239}) {
        SCOPED_TRACE(address);
        StartCorrupting(address);
        data.EditedImage = ShippedImage();
        // The time-schedule argument follows the image's own flag; the last argument picks the
        // restore.
        EXPECT_EQ(WriteAndReport(*commands, data, data.EditedImage[Addr::TimeScheduleEnabled] != 0, true).LogNumber(), WriteVerifies(address) ? 0 : 11406);
    }
}

TEST_F(Verification, ChangeDeviceRadioCodesProvesTheCodesAndTheCrc)
{
    for (int address = 0; address < ImageSize; ++address) {
        SCOPED_TRACE(address);
        StartCorrupting(address);
        reporter.dialogNewCodes = {QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333"),
                                   QStringLiteral("4444"), QStringLiteral("5555")};
        // The codes command compares only 0..13 and the CRC.
        const bool differs = address <= 13 || address == Addr::Crc;
        EXPECT_EQ(commands->ChangeDeviceRadioCodes(data).LogNumber(), differs ? 11406 : 0);
        EXPECT_EQ(reporter.Numbers(), QList<int>{differs ? 11406 : 11404});
    }
}

// An attached trace tells how each command ended.
TEST(CommandTrace, EachCommandEndsWithItsResult)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    SimOptions options;
    options.memory = UnitMemory();
    options.faults = {{SimFault::CorruptAfterWrite, 100}};
    SimServer sim(options, NewSimLine());
    ASSERT_TRUE(sim.Open());
    sim.Start();
    // Set before the commands are built; the inner block destroys them before the file is read.
    qputenv("KELM_TRACE", path.toLocal8Bit());
    {
        KelmLink link;
        link.SetPortName(sim.DevicePath());
        RecordingReporter reporter;
        DeviceCommands commands(link, reporter, dir.path());
        KelmData data;
        const DeviceResult read = ReadAndReport(commands, TestFieldLists());
        EXPECT_EQ(read.LogNumber(), 0);
        data.EditedImage = read.image;
        // Declining the dialog ends the command with nothing written; the trace logs it as result
        // 1.
        reporter.dialogAccepts = false;
        EXPECT_EQ(commands.ChangeDeviceRadioCodes(data).LogNumber(), DeviceResult::LoggedDeclined);
        // The corruption at address 100 makes this write report 11406.
        EXPECT_EQ(WriteAndReport(commands, data, false).LogNumber(), 11406);
    }
    // Unset so later tests in the process write no trace.
    qunsetenv("KELM_TRACE");
    const QString text = QString::fromUtf8(TestSupport::ReadAll(path));
    for (const char *expected : {"# Read From Device ended: result 0 (success)",
                                 "# Write To Device ended: result 11406 (text 11406 \"",
                                 "# Change Device Radio Codes ended: result 1 (nothing written, as chosen)"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
}

} // namespace
