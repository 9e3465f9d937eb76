/*
 * Read From Device checked against a table of failures, plus a few step-by-step tests. Each
 * ReadCase sets up the unit (no link, a simulated fault, a product type, a wrong CRC or a field
 * value with no row), runs ReadAndReport and checks the log number, the messages in order and
 * whether the image was taken. The parameterised test also fills EditedImage with a marker and
 * sets the origin to New, then takes the image only as the window would, so both the taken and
 * untaken paths are checked byte for byte. The step tests check the status bar, the events order,
 * the read commands sent and how long a silent unit costs.
 */
#include "DeviceTestSupport.h"

#include "TextTable.h"

#include <QElapsedTimer>

namespace {

// One row of the failure table: how to set up the unit and what the read must return, show and
// take.
struct ReadCase
{
    const char *name;
    bool noQev;
    QList<SimFault> faults;
    // Only KelmProductType is resealed below, so a row with type 6 also carries a CRC sealed over
    // type 7.
    int productType;
    bool wrongCrc;
    int failingAddress; // the field the window cannot show, -1 for none
    int result;
    QList<int> numbers;
    bool taken; // the image reached EditedImage and the origin became 3
};

// Lets gtest name a failing case by its name instead of dumping the struct.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadFromDevice : public DeviceFixture, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadFromDevice, ReportsAndTakesTheImageAsTheFailureTableSays)
{
    const ReadCase &c = GetParam();
    QByteArray memory = UnitMemory();
    memory[Addr::ProductType] = char(c.productType);
    if (c.failingAddress >= 0)
        memory[c.failingAddress] = char(TestFieldLists::FirstRefusedCode);
    if (c.productType == KelmProductType)
        SealCrc(memory);
    if (c.wrongCrc)
        memory[Addr::Crc] = char(memory[Addr::Crc] ^ 0x5A);
    if (c.noQev)
        NoQev();
    else
        StartUnit(memory, c.faults);

    // What New left in the window.
    data.ConfigOrigin = Origin::New;
    // A marker fill: any byte taken from the unit shows up against this copy.
    data.EditedImage.fill(0xA5);
    const ImageBuffer before = data.EditedImage;

    const DeviceResult result = ReadAndReport(*commands, lists);
    EXPECT_EQ(result.LogNumber(), c.result);
    EXPECT_EQ(result.imageTaken, c.taken);
    // The window takes the image it is given.
    if (result.imageTaken) {
        data.ConfigOrigin = Origin::ReadFromUnit;
        // Only ImageSize bytes are copied, so the buffer past them keeps the 0xA5 marker checked
        // further down.
        std::copy(result.image.begin(), result.image.begin() + ImageSize, data.EditedImage.begin());
    }
    EXPECT_EQ(reporter.Numbers(), c.numbers);
    // Every exit must close the link, restore the cursor and hide the progress, and a read never
    // sends a write command.
    EXPECT_FALSE(link.IsOpen()) << "every way out closes the link";
    EXPECT_FALSE(reporter.busy);
    EXPECT_FALSE(reporter.progressShowing);
    EXPECT_TRUE(Commands('W').isEmpty());

    if (c.taken) {
        EXPECT_EQ(data.ConfigOrigin, Origin::ReadFromUnit);
        EXPECT_EQ(FromImage(data.EditedImage), memory);
        EXPECT_TRUE(std::equal(data.EditedImage.begin() + ImageSize, data.EditedImage.end(),
                               before.begin() + ImageSize))
            << "only the 256 bytes of the image are taken";
        EXPECT_EQ(FromImage(result.image), memory);
    } else {
        EXPECT_EQ(data.ConfigOrigin, Origin::New);
        EXPECT_EQ(data.EditedImage, before);
    }
}

class ReadFromDeviceSteps : public DeviceFixture
{
};

// The log number is the last failure shown: "WrongCrcAndField" shows 11434 then 11418, returns
// 11418 and still takes the image. Silence at block 240 gives 11408 like a silent presence, while
// silence at block 0 gives 11306 and takes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFromDevice,
    ::testing::Values(
        ReadCase{"NoQev", true, {}, 7, false, -1, 11409, {11409}, false},
        ReadCase{"NoAnswerToPresence", false, {{SimFault::SilentPresence}}, 7, false, -1, 11408, {11408}, false},
        ReadCase{"FirstReadFails", false, {{SimFault::SilentBlock, 240}}, 7, false, -1, 11408, {11408}, false},
        ReadCase{"WholeReadFails", false, {{SimFault::SilentBlock, 0}}, 7, false, -1, 11306, {11306}, false},
        ReadCase{"ProductType6", false, {}, 6, false, -1, 11431, {11431}, false},
        ReadCase{"WrongCrc", false, {}, 7, true, -1, 11434, {11434}, true},
        ReadCase{"FieldCannotBeShown", false, {}, 7, false, 34, 11418, {11418}, true},
        ReadCase{"WrongCrcAndField", false, {}, 7, true, 34, 11418, {11434, 11418}, true},
        ReadCase{"Success", false, {}, 7, false, -1, 0, {11305}, true}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST_F(ReadFromDeviceSteps, ReportedFailuresPutTheirTextInTheStatusBarFirst)
{
    StartUnit(UnitMemory(), {{SimFault::SilentBlock, 0}});
    ReadAndReport(*commands, lists);
    // The text 11304 shown at the start, then the failure's text, in that order.
    ASSERT_EQ(reporter.statusTexts.size(), 2);
    EXPECT_EQ(reporter.statusTexts[0], TextTable::Text(11304));
    EXPECT_EQ(reporter.statusTexts[1], TextTable::Text(11306));
    // The last status event comes right before the message, so the failure text is in the status
    // bar before the dialog opens.
    EXPECT_EQ(reporter.events.lastIndexOf(QStringLiteral("status")) + 1, reporter.events.indexOf(QStringLiteral("message")));
    EXPECT_EQ(reporter.shown[0].kind, DeviceReporter::Kind::Error);
}

TEST_F(ReadFromDeviceSteps, ProductTypeAndCrcErrorsEmptyTheStatusBar)
{
    for (const bool productError : {true, false}) {
        QByteArray memory = UnitMemory();
        if (productError)
            memory[Addr::ProductType] = 6;
        else
            memory[Addr::Crc] = char(memory[Addr::Crc] + 1);
        reporter = RecordingReporter();
        StartUnit(memory);
        ReadAndReport(*commands, lists);
        ASSERT_EQ(reporter.shown.size(), 1);
        EXPECT_EQ(reporter.LastStatus(), QString()) << productError;
    }
}

TEST_F(ReadFromDeviceSteps, FieldErrorNamesFieldAddressAndCodeInDecimal)
{
    QByteArray memory = UnitMemory();
    memory[Addr::DoorClosedAlarmType] = char(200);
    SealCrc(memory);
    StartUnit(memory);
    ReadAndReport(*commands, lists);
    ASSERT_EQ(reporter.shown.size(), 1);
    // The address and the code are both given in decimal: 34 and 200.
    EXPECT_EQ(reporter.shown[0].args,
              QStringList({QStringLiteral("Larm när dörr stängs : Larmtyp"), QStringLiteral("34"), QStringLiteral("200")}));
}

TEST_F(ReadFromDeviceSteps, SuccessShowsTheHourglassOnlyWhileTransferringAndTellsTheProgress)
{
    StartUnit(UnitMemory());
    ReadAndReport(*commands, lists);
    // hourglass, status, repaint, transfer, cursor back, then the success.
    const QStringList expectedStart = {QStringLiteral("busy"), QStringLiteral("status"), QStringLiteral("repaint"),
                                       QStringLiteral("idle"), QStringLiteral("status")};
    // The transfer itself adds no events, so "idle" follows "repaint" directly.
    EXPECT_EQ(reporter.events.mid(0, 5), expectedStart);
    // One read of 240..255 plus 16 blocks of the whole image: 17.
    EXPECT_EQ(reporter.progressTotalSeen, 17) << "240..255, then 16 blocks of the whole image";
    EXPECT_EQ(reporter.progressLastDone, 17);
    EXPECT_EQ(reporter.LastStatus(), TextTable::Text(11305));
    EXPECT_EQ(reporter.shown[0].kind, DeviceReporter::Kind::Information);
    // The factory area first, then the whole image.
    const QList<QByteArray> reads = Commands('R');
    ASSERT_EQ(reads.size(), 17);
    // "R00F010" is the read of 240..255; "R000010" is the first of the 16 whole-image blocks.
    EXPECT_EQ(reads[0], "R00F010");
    EXPECT_EQ(reads[1], "R000010");
}

TEST_F(ReadFromDeviceSteps, ASilentUnitCostsOnlyThePresenceTimeout)
{
    SimOptions options;
    // The QEV answers but the unit behind it does not.
    options.unit = false; // the QEV answers, the unit behind it does not
    StartUnit(options);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ReadAndReport(*commands, lists).LogNumber(), 11408);
    // Under 1.5 s: the read gives up after the presence check instead of waiting on every block.
    EXPECT_LT(timer.elapsed(), 1500);
}

} // namespace
