/*
 * Tests the change of a unit's radio codes over a simulated link. A table of cases pairs a fault
 * or a missing unit with the expected log number, messages, dialog and writes. Step tests check
 * which bytes end up in the unit's memory. Each test prepares a memory image, seals its CRC,
 * starts the unit and scripts the reporter's dialog. It then calls ChangeDeviceRadioCodes and
 * checks the reporter, the commands the unit received and the memory it now holds.
 */
#include "DeviceTestSupport.h"

#include "TestSupport.h"
#include "TextTable.h"

namespace {

// noQev runs NoQev in place of a unit; faults go to the unit; productType is written into its
// memory; accept is the dialog's answer; result, numbers, dialogShown and written are what the
// command must produce.
struct RadioCase
{
    const char *name;
    bool noQev;
    QList<SimFault> faults;
    int productType;
    bool accept;
    int result;
    QList<int> numbers;
    bool dialogShown;
    bool written;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RadioCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChangeRadioCodes : public DeviceFixture, public ::testing::WithParamInterface<RadioCase>
{
};

TEST_P(ChangeRadioCodes, ReportsAsTheFailureTableSays)
{
    const RadioCase &c = GetParam();
    QByteArray memory = UnitMemory();
    // The product type is changed before SealCrc, so the image stays valid with its new value.
    memory[Addr::ProductType] = char(c.productType);
    SealCrc(memory);
    if (c.noQev)
        NoQev();
    else
        StartUnit(memory, c.faults);
    reporter.dialogAccepts = c.accept;
    // Five new codes in mixed case, the last of them empty.
    reporter.dialogNewCodes = {QStringLiteral("ABCD"), QStringLiteral("0012"), QStringLiteral("ffff"),
                               QStringLiteral("1234"), QString()};
    // The document's image is filled with 0x77 so that any change the command made to it would
    // show in the check below.
    data.EditedImage.fill(0x77);
    data.ConfigOrigin = Origin::Opened;

    EXPECT_EQ(commands->ChangeDeviceRadioCodes(data).LogNumber(), c.result);
    EXPECT_EQ(reporter.Numbers(), c.numbers);
    EXPECT_EQ(reporter.dialogShown, c.dialogShown ? 1 : 0);
    // written means that at least one W command reached the unit.
    EXPECT_EQ(!Commands('W').isEmpty(), c.written);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(reporter.busy);
    // A backup is saved only in the cases that write.
    EXPECT_EQ(Backups().size(), c.written ? 1 : 0);
    // The window's document is never touched.
    EXPECT_EQ(data.ConfigOrigin, Origin::Opened);
    EXPECT_TRUE(std::all_of(data.EditedImage.begin(), data.EditedImage.end(), [](quint8 b) { return b == 0x77; }));
    // When nothing was written and a unit runs, its memory must still be the one prepared.
    if (!c.written && sim) {
        EXPECT_EQ(UnitNow(), memory);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeRadioCodes,
    ::testing::Values(
        RadioCase{"NoQevReadsAsAFailedRead", true, {}, 7, true, 11306, {11306}, false, false},
        RadioCase{"NoAnswerToPresence", false, {{SimFault::SilentPresence}}, 7, true, 11306, {11306}, false, false},
        RadioCase{"OneByteReadFails", false, {{SimFault::SilentBlock, 240}}, 7, true, 11408, {11408}, false, false},
        RadioCase{"WholeReadFails", false, {{SimFault::SilentBlock, 0}}, 7, true, 11306, {11306}, false, false},
        RadioCase{"ProductType6", false, {}, 6, true, 11431, {11431}, false, false},
        RadioCase{"Abort", false, {}, 7, false, DeviceResult::LoggedDeclined, {}, true, false},
        RadioCase{"WriteRefused", false, {{SimFault::RefuseWrites}}, 7, true, 11407, {11407}, true, true},
        RadioCase{"ReadBackDiffers", false, {{SimFault::ForgetWrites, 0}}, 7, true, 11406, {11406}, true, true},
        RadioCase{"Success", false, {}, 7, true, 0, {11404}, true, true}),
    [](const ::testing::TestParamInfo<RadioCase> &info) { return std::string(info.param.name); });

class ChangeRadioCodesSteps : public DeviceFixture
{
};

TEST_F(ChangeRadioCodesSteps, TheDialogShowsTheUnitsCodesWithTheLinkOpen)
{
    QByteArray memory = UnitMemory();
    // Ten bytes hold five two-byte codes, high byte first; as the expected texts show, 00 12 reads
    // as "0012", FF FF as "FFFF", and 00 00 as an empty text.
    const char codes[] = {0x00, 0x12, char(0xFF), char(0xFF), 0x00, 0x00, 0x1A, 0x2B, 0x00, 0x01};
    memory.replace(Addr::DoorClosedRadioCode, 10, QByteArray(codes, 10));
    SealCrc(memory);
    StartUnit(memory);
    reporter.dialogAccepts = false;
    commands->ChangeDeviceRadioCodes(data);
    const RadioCodeTexts expected = {QStringLiteral("0012"), QStringLiteral("FFFF"), QString(), QStringLiteral("1A2B"),
                                     QStringLiteral("0001")};
    EXPECT_EQ(reporter.dialogOldCodes, expected);
    // The dialog runs while the link is still open, and the busy state is cleared afterwards.
    EXPECT_TRUE(reporter.linkOpenDuringDialog);
    EXPECT_FALSE(reporter.busy);
}

TEST_F(ChangeRadioCodesSteps, SuccessWritesTheCodesAndTheCrcAndNothingElse)
{
    const QByteArray before = UnitMemory();
    StartUnit(before);
    reporter.dialogNewCodes = {QStringLiteral("ABCD"), QStringLiteral("0012"), QStringLiteral("ffff"),
                               QStringLiteral("1234"), QString()};
    ASSERT_EQ(commands->ChangeDeviceRadioCodes(data).LogNumber(), 0);

    const QByteArray after = UnitNow();
    // ABCD becomes AB CD, "ffff" becomes FF FF whatever its case, and the empty last code becomes
    // 00 00.
    const char expected[] = {char(0xAB), char(0xCD), 0x00, 0x12, char(0xFF), char(0xFF), 0x12, 0x34, 0x00, 0x00};
    EXPECT_EQ(after.mid(Addr::DoorClosedRadioCode, 10), QByteArray(expected, 10));
    // A version-2 unit keeps bytes 0 to 3 unchanged.
    EXPECT_EQ(after.left(4), before.left(4)) << "a version-2 unit has no copies";
    // Bytes 14 to 223 and everything from 225 on are unchanged; byte 224, the second write, is the
    // only other byte that changes.
    EXPECT_EQ(after.mid(14, 210), before.mid(14, 210));
    EXPECT_EQ(after.mid(225), before.mid(225));
    EXPECT_TRUE(KelmData::CheckImageCrc(ToImage(after)));
    EXPECT_EQ(FromImage(data.ReadBackImage).left(14), after.left(14));
    EXPECT_EQ(reporter.LastStatus(), TextTable::Text(11403));
    EXPECT_EQ(reporter.shown[0].kind, DeviceReporter::Kind::Information);
    // Each command is W, four hex digits of address, two of length, and the data in upper-case
    // hex: W00000E sends 14 bytes from 0, and W00E001 sends one byte at 224.
    EXPECT_EQ(Commands('W'), QList<QByteArray>({"W00000E" + after.left(14).toHex().toUpper(),
                                                "W00E001" + after.mid(224, 1).toHex().toUpper()}));
    ASSERT_EQ(reporter.backupsSaved.size(), 1);
    // The backup holds the memory as it was before the change.
    EXPECT_EQ(TestSupport::ReadAll(reporter.backupsSaved[0]), before);
}

TEST_F(ChangeRadioCodesSteps, AVersion1UnitGetsTheDoorCodesCopiedTo0To3)
{
    QByteArray before = UnitMemory();
    // The version is set and the CRC resealed before the unit starts, so the unit is seen as
    // version 1.
    SetVersion(before, 1, 5);
    SealCrc(before);
    StartUnit(before);
    reporter.dialogNewCodes = {QStringLiteral("ABCD"), QStringLiteral("0102"), QStringLiteral("1A2C"),
                               QStringLiteral("1A2D"), QStringLiteral("1A2E")};
    ASSERT_EQ(commands->ChangeDeviceRadioCodes(data).LogNumber(), 0);
    // The first two codes appear both at 0 to 3 and right after, in the door code positions.
    const char expected[] = {char(0xAB), char(0xCD), 0x01, 0x02, char(0xAB), char(0xCD), 0x01, 0x02};
    EXPECT_EQ(UnitNow().left(8), QByteArray(expected, 8));
    EXPECT_TRUE(KelmData::CheckImageCrc(ToImage(UnitNow())));
}

TEST_F(ChangeRadioCodesSteps, ARefusedCodeBlockKeepsTheCrcFromBeingSent)
{
    StartUnit(UnitMemory(), {{SimFault::RefuseWrites}});
    reporter.dialogNewCodes = {QStringLiteral("ABCD"), QStringLiteral("0012"), QStringLiteral("1111"),
                               QStringLiteral("1234"), QStringLiteral("4321")};
    EXPECT_EQ(commands->ChangeDeviceRadioCodes(data).LogNumber(), 11407);
    const QList<QByteArray> writes = Commands('W');
    // Three tries of the one block, and none of 224.
    EXPECT_EQ(writes.size(), 3);
    EXPECT_TRUE(std::all_of(writes.begin(), writes.end(), [](const QByteArray &w) { return w.startsWith("W00000E"); }));
}

} // namespace
