/*
 * Runs the kelm command-line program against a simulated QEV and unit, and checks what each device
 * command leaves behind: exit status, standard output and standard error (built from TextTable
 * texts), saved files, the unit's memory afterwards (MemoryOut), and backups. Most tests start the
 * fixture's simulator from an image with StartUnit, run Kelm with Port(), then compare. Tests that
 * need their own simulator start a SimProcess and pass "--port" themselves. LastSundayIndex, Word
 * and HexText decode and print raw image bytes so comparisons match the stored layout and failures
 * show readable hex.
 */
#include "CliTestSupport.h"
#include "KelmData.h"
#include "TestSupport.h"
#include "TextTable.h"
#include "Unprivileged.h"
#include "KelmLink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>


namespace {

// Day index (1 January = 0) of the last Sunday of a month.
int LastSundayIndex(int year, int month)
{
    // Starts on the month's last day and walks back to a Sunday. For March 2025, the 31st is a
    // Monday, so the loop stops on the 30th.
    QDate day(year, month, QDate(year, month, 1).daysInMonth());
    while (day.dayOfWeek() != Qt::Sunday)
        day = day.addDays(-1);
    // The day of year is one-based, so subtracting 1 gives the zero-based index. For 30 March 2025
    // that is 31 + 28 + 30 − 1 = 88.
    return day.dayOfYear() - 1;
}

int Word(const QByteArray &memory, int address)
{
    // Reads a big-endian 16-bit word: high byte first, then low byte. The quint8 casts stop bytes
    // above 0x7F from sign-extending. Bytes 0x00 0x58 give 88.
    return (quint8(memory[address]) << 8) | quint8(memory[address + 1]);
}

QString HexText(const QByteArray &bytes)
{
    // Space-separated hex, such as "11 11 22 22", so a failed EXPECT_EQ shows which byte differs.
    return QString::fromLatin1(bytes.toHex(' '));
}

// A read with -o saves the image byte for byte and names the file on standard error. Without -o it
// lists the fields on standard output, and with --json it lists them as JSON.
TEST_F(CliTest, ReadSavesTheUnitsImageAndShowsIt)
{
    const QByteArray unit = UnitMemory();
    StartUnit(unit);
    const QString saved = home.filePath(QStringLiteral("read.Kelm"));

    const KelmRun run = Kelm(QStringList{QStringLiteral("read"), QStringLiteral("-o"), saved} + Port());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(TestSupport::ReadAll(saved), unit);
    // The saved-path notice goes to standard error only, which keeps standard output empty for
    // scripts.
    EXPECT_TRUE(run.err.contains(TextTable::Text(11415) + QStringLiteral(": ") + saved + QLatin1Char('\n'))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

    const KelmRun shown = Kelm(QStringList{QStringLiteral("read")} + Port());
    EXPECT_EQ(shown.status, 0);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("Serienummer: 654321\n"))) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("Larm när dörr stängs : Radiokod: 1A2B\n")));
    // Text 11305 must appear on standard error but not on standard output, so standard output
    // carries only the listing.
    EXPECT_TRUE(shown.err.contains(TextTable::Text(11305)));
    EXPECT_FALSE(shown.out.contains(TextTable::Text(11305)));

    const KelmRun json = Kelm(QStringList{QStringLiteral("read"), QStringLiteral("--json")} + Port());
    EXPECT_EQ(json.status, 0);
    // Output that is not valid JSON yields an empty object, so the value check below fails instead
    // of crashing.
    const QJsonObject listing = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(listing.value(QStringLiteral("fields")).toObject().value(QStringLiteral("SerialNumber")).toObject()
                  .value(QStringLiteral("value")).toInt(), 654321) << json.out.toStdString();
    // Reading writes nothing and keeps no backup.
    EXPECT_EQ(MemoryOut(), startMemory);
    EXPECT_TRUE(Backups().isEmpty());
}

// A unit whose image the window would take but flags: a CRC that does not
// match, or a value the window refuses under a matching one. The image is
// taken all the same, saved and shown as the window shows it, with the
// window's message, and the exit status says the configuration is not valid.
TEST_F(CliTest, ReadOfAFlaggedUnitSavesAndShowsItAndSaysSo)
{
    // One flagged unit per row. The byte `value` goes to `address`. `sealed` says whether the CRC
    // is recomputed afterwards, so the case fails only on the range check. `message` is the
    // expected standard error text, and `line` is the listing line that must carry the refusal
    // marker.
    struct Case
    {
        const char *name;
        int address;
        int value;
        bool sealed;
        QString message;
        QString line;
    };
    // The marker appended to a refused field in the text listing, built from text 11655 in square
    // brackets.
    const QString refused = QStringLiteral("  [") + TextTable::Text(11655) + QLatin1Char(']');
    // XOR with 0xFF flips every bit, so the stored CRC always differs from the correct one. For
    // example, 0x3C becomes 0xC3.
    const int wrongCrc = quint8(UnitMemory()[Addr::Crc]) ^ 0xFF;
    // Two uppercase hex digits, zero-padded as the listing prints them: 10 becomes "0A".
    const QString crc = QStringLiteral("%1").arg(wrongCrc, 2, 16, QLatin1Char('0')).toUpper();
    // The wrong-CRC row stays unsealed so the flipped byte survives. The refused-value row stores
    // 241 and reseals, so only the field check flags it.
    const Case cases[] = {
        {"wrong CRC", Addr::Crc, wrongCrc, false, TextTable::Text(11434),
         QStringLiteral("Kontrollsumma (CRC): ") + crc + refused},
        {"refused value", Addr::InPassageDelay, 241, true,
         TextTable::Format(11418, {TextTable::Text(11122), QString::number(Addr::InPassageDelay), QStringLiteral("241")}),
         TextTable::Text(11122) + QStringLiteral(": 241") + refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray unit = UnitMemory();
        SetByte(unit, c.address, c.value);
        if (c.sealed)
            SealCrc(unit);
        // Each case gets its own simulator and its own memory-<address>.bin, so one case's memory
        // never leaks into the next.
        SimProcess flagged;
        const QString memoryOut = home.filePath(QStringLiteral("memory-%1.bin").arg(c.address));
        ASSERT_TRUE(flagged.Start({QStringLiteral("--image"), WriteFile(QStringLiteral("unit.bin"), unit),
                                   QStringLiteral("--memory-out"), memoryOut}));
        const QStringList port = {QStringLiteral("--port"), flagged.Port()};
        const QString saved = home.filePath(QStringLiteral("read-%1.Kelm").arg(c.address));

        const KelmRun run = Kelm(QStringList{QStringLiteral("read"), QStringLiteral("-o"), saved} + port);
        // Status 4 even though the image is saved, so scripts can tell a flagged image from a
        // clean read.
        EXPECT_EQ(run.status, 4);
        EXPECT_TRUE(run.err.contains(Marked(c.message))) << run.err.toStdString();
        EXPECT_EQ(TestSupport::ReadAll(saved), unit);
        EXPECT_TRUE(run.err.contains(TextTable::Text(11415) + QStringLiteral(": ") + saved)) << run.err.toStdString();

        const KelmRun shown = Kelm(QStringList{QStringLiteral("read")} + port);
        EXPECT_EQ(shown.status, 4);
        EXPECT_TRUE(shown.err.contains(Marked(c.message))) << shown.err.toStdString();
        const QStringList lines = shown.out.split(u'\n');
        EXPECT_TRUE(lines.contains(c.line)) << shown.out.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Serienummer: 654321"))) << shown.out.toStdString();
        // Exactly one marker: only the flagged field may be marked, not any other line.
        EXPECT_EQ(shown.out.count(refused), 1) << shown.out.toStdString();

        const KelmRun json = Kelm(QStringList{QStringLiteral("read"), QStringLiteral("--json")} + port);
        EXPECT_EQ(json.status, 4);
        const QJsonObject listing = QJsonDocument::fromJson(json.out.toUtf8()).object();
        // The JSON form reports the same verdict through "valid" being false, while still listing
        // every field.
        EXPECT_FALSE(listing.value(QStringLiteral("valid")).toBool()) << json.out.toStdString();
        EXPECT_EQ(listing.value(QStringLiteral("fields")).toObject().value(QStringLiteral("SerialNumber")).toObject()
                      .value(QStringLiteral("value")).toInt(), 654321) << json.out.toStdString();

        // Reading writes nothing and keeps no backup.
        EXPECT_EQ(TestSupport::ReadAll(memoryOut), unit);
        EXPECT_TRUE(Backups().isEmpty());
    }
}

// A write takes settings from the file, keeps the unit's identity bytes, stamps the clock and the
// summer-time block, fills the CRC, and verifies. The unit's previous image is kept as a backup.
TEST_F(CliTest, WriteMergesStampsFillsAndVerifies)
{
    const QByteArray unit = UnitMemory();
    StartUnit(unit);
    QByteArray file = ShippedDefault();
    SetByte(file, Addr::EquipmentType, 5);
    SetByte(file, Addr::InPassageDelay, 45);
    SetByte(file, Addr::DaylightSavingRegion, 1); // Europe: last Sundays of March and October
    SetByte(file, Addr::TimeScheduleEnabled, 1);
    SetByte(file, Addr::IgnorePowerSwitch, 2);    // the window packs it as unchecked
    SetByte(file, Addr::DoorClosedRadioCode, 0x77); // the unit keeps its own codes
    SealCrc(file);
    const QString path = WriteFile(QStringLiteral("config.Kelm"), file);

    // These two timestamps bracket the run, so the unit's clock can be checked against a window
    // rather than an exact time.
    const QDateTime before = QDateTime::currentDateTime();
    const KelmRun run = Kelm(QStringList{QStringLiteral("write"), path} + Port());
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray memory = MemoryOut();
    ASSERT_EQ(memory.size(), ImageSize);

    // Byte 0 (equipment type) comes from the file.
    EXPECT_EQ(quint8(memory[Addr::EquipmentType]), 5);
    // Bytes 1 to 13 must match the unit, not the file, so the 0x77 radio code set above is not
    // written.
    EXPECT_EQ(HexText(memory.mid(1, 13)), HexText(unit.mid(1, 13)));
    // The 16-byte factory area is also kept from the unit.
    EXPECT_EQ(HexText(memory.mid(Addr::FactoryAreaFirst, 16)), HexText(unit.mid(Addr::FactoryAreaFirst, 16)));
    // The CRC byte is recomputed over the written image rather than copied from the file.
    EXPECT_EQ(quint8(memory[Addr::Crc]), KelmData::ImageCrc(ToImage(memory)));
    // Every byte from 14 up to the CRC comes from the file, with two exceptions. The summer-time
    // block is computed by the write and skipped here. IgnorePowerSwitch is expected to be 0
    // although the file holds 2.
    for (int address = 14; address < Addr::Crc; ++address) {
        if (address >= Addr::DstBlockFirst && address <= Addr::DstBlockLast)
            continue;
        const int expected = address == Addr::IgnorePowerSwitch ? 0 : quint8(file[address]);
        EXPECT_EQ(quint8(memory[address]), expected) << "address " << address;
    }

    // The unit's clock: the PC's wall clock, a few seconds ahead.
    const QDateTime clock = KelmData::UnitClock(ToImage(memory));
    ASSERT_TRUE(clock.isValid());
    // Rebuilds the clock's date and time as local time, so secsTo compares like with like against
    // currentDateTime.
    const QDateTime wall(clock.date(), clock.time());
    // The clock must fall between before + 2 s and after + 4 s. With before at 12:00:00 and after
    // at 12:00:01, it must read 12:00:02 to 12:00:05.
    EXPECT_GE(before.addSecs(2).secsTo(wall), 0) << clock.toString().toStdString();
    EXPECT_GE(wall.secsTo(after.addSecs(4)), 0) << clock.toString().toStdString();

    // Sixteen years of summer time from the clock's year on.
    const int year = clock.date().year();
    // The first year is stored as an offset from 2000: 2025 is stored as 25.
    EXPECT_EQ(quint8(memory[Addr::DstFirstYear]), year - 2000);
    EXPECT_EQ(quint8(memory[Addr::DstAdjustMinutes]), 60);
    EXPECT_EQ(quint8(memory[Addr::DstStartHour]), 2);
    EXPECT_EQ(quint8(memory[Addr::DstStopHour]), 3);
    // Each of the sixteen yearly entries is a 2-byte word at offset 2·i. Checking i = 0, 1 and 15
    // covers the first, the second and the last year. Each entry holds the zero-based day of the
    // last Sunday of March (start) or October (stop).
    for (int i : {0, 1, 15}) {
        EXPECT_EQ(Word(memory, Addr::DstStartDays + 2 * i), LastSundayIndex(year + i, 3)) << "year " << year + i;
        EXPECT_EQ(Word(memory, Addr::DstStopDays + 2 * i), LastSundayIndex(year + i, 10)) << "year " << year + i;
    }

    // The unit as it was, kept before the write.
    const QStringList backups = Backups();
    // Exactly one backup. Its content is the unit before the write, and its name starts with KELM-
    // and the unit's serial number.
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(TestSupport::ReadAll(backups[0]), unit);
    EXPECT_TRUE(QFileInfo(backups[0]).fileName().startsWith(QStringLiteral("KELM-654321-")));
    // Text 11657, formatted with the backup's path, tells the user where the backup went.
    EXPECT_TRUE(run.err.contains(TextTable::Format(11657, {backups[0]}))) << run.err.toStdString();
    // With the time schedule on, the clock waits for the power switch; the
    // write still ends with its success text.
    EXPECT_TRUE(run.err.endsWith(TextTable::Text(11405) + QLatin1Char('\n') + TextTable::Text(11404) + QLatin1Char('\n')))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

// A file with an out-of-range byte is rejected with status 4 before any contact that changes the
// unit. Memory stays as started and no backup is made.
TEST_F(CliTest, WriteRefusesAValueTheWindowRefusesBeforeTouchingTheUnit)
{
    StartUnit(UnitMemory());
    QByteArray file = ShippedDefault();
    SetByte(file, Addr::OutPassageDelay, 250);
    SealCrc(file);
    const KelmRun run = Kelm(QStringList{QStringLiteral("write"), WriteFile(QStringLiteral("bad.Kelm"), file)} + Port());
    EXPECT_EQ(run.status, 4);
    // Named as the window names it on opening the file: field, address, byte.
    EXPECT_TRUE(run.err.contains(Marked(TextTable::Format(
        11418, {TextTable::Text(11123), QString::number(Addr::OutPassageDelay), QStringLiteral("250")}))))
        << run.err.toStdString();
    // Comparing against startMemory proves nothing was written. An empty Backups() proves the
    // command stopped before the backup step.
    EXPECT_EQ(MemoryOut(), startMemory);
    EXPECT_TRUE(Backups().isEmpty());
}

TEST_F(CliTest, WriteFollowsTheUnitsProgramVersion)
{
    QByteArray file = ShippedDefault();
    SetByte(file, Addr::TimeScheduleEnabled, 1);
    SealCrc(file);
    const QString scheduled = WriteFile(QStringLiteral("scheduled.Kelm"), file);

    // A unit before 2.7 has no time schedule: nothing is written.
    QByteArray old = UnitMemory();
    // The minor version is set to 6 and the CRC is resealed, so the unit's image is still valid
    // and only the version check refuses the write.
    SetByte(old, Addr::ProgramVersionMinor, 6);
    SealCrc(old);
    StartUnit(old);
    const KelmRun refused = Kelm(QStringList{QStringLiteral("write"), scheduled} + Port());
    // Status 11 with text 11504. Memory and backups stay untouched, so the check happens before
    // writing.
    EXPECT_EQ(refused.status, 11);
    EXPECT_TRUE(refused.err.contains(Marked(TextTable::Text(11504)))) << refused.err.toStdString();
    EXPECT_EQ(MemoryOut(), startMemory);
    EXPECT_TRUE(Backups().isEmpty());
}

// A version 1.5 unit still takes the write (status 0). It warns with texts 11501 and 11502, but
// not 11503.
TEST_F(CliTest, WriteToAVersion1UnitWarnsAndMovesTheDoorSettings)
{
    QByteArray unit = UnitMemory();
    SetByte(unit, Addr::ProgramVersionMajor, 1);
    SetByte(unit, Addr::ProgramVersionMinor, 5);
    SealCrc(unit);
    StartUnit(unit);
    QByteArray file = ShippedDefault(); // automatic reset 300 s
    SetByte(file, Addr::PeekFunctionEnabled, 1);
    SealCrc(file);
    const KelmRun run = Kelm(QStringList{QStringLiteral("write"), WriteFile(QStringLiteral("v1.Kelm"), file)} + Port());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(Marked(TextTable::Text(11501))));
    EXPECT_TRUE(run.err.contains(Marked(TextTable::Text(11502))));
    EXPECT_FALSE(run.err.contains(Marked(TextTable::Text(11503))));
    const QByteArray memory = MemoryOut();
    ASSERT_EQ(memory.size(), ImageSize);
    // On this unit the two door settings land at the fixed addresses 16 and 33, not at the file's
    // addresses.
    EXPECT_EQ(memory[16], file[Addr::DoorClosedSendAlarm]);
    EXPECT_EQ(memory[33], file[Addr::DoorOpenedAlarmType]);
}

TEST_F(CliTest, CodesShowsTheUnitsCodesWithoutWriting)
{
    StartUnit(UnitMemory());
    const KelmRun run = Kelm(QStringList{QStringLiteral("codes")} + Port());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Five lines, labels 11102 to 11105 and then 11273, each followed by the code as four
    // uppercase hex digits, in that fixed order.
    EXPECT_EQ(run.out, TextTable::Text(11102) + QStringLiteral(": 1A2B\n") + TextTable::Text(11103)
                  + QStringLiteral(": 1A2C\n") + TextTable::Text(11104) + QStringLiteral(": 1A2D\n")
                  + TextTable::Text(11105) + QStringLiteral(": 1A2E\n") + TextTable::Text(11273)
                  + QStringLiteral(": 1A2F\n"));
    EXPECT_EQ(MemoryOut(), startMemory);
    EXPECT_TRUE(Backups().isEmpty());
}

// Sets five codes in one run. Lower-case hex is accepted, 0000 draws a warning but is still
// written, and a backup is kept as with write.
TEST_F(CliTest, CodesSetWritesVerifiesAndKeepsABackup)
{
    const QByteArray unit = UnitMemory();
    StartUnit(unit);
    const KelmRun run = Kelm(QStringList{QStringLiteral("codes"), QStringLiteral("--set"), QStringLiteral("1111"),
                                         QStringLiteral("2222"), QStringLiteral("0000"), QStringLiteral("4444"),
                                         QStringLiteral("abcd")}
                             + Port());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // 0000 warns as the dialog does, and is written all the same.
    EXPECT_TRUE(run.err.contains(TextTable::Text(11429))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(TextTable::Text(11404)));
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    const QByteArray memory = MemoryOut();
    ASSERT_EQ(memory.size(), ImageSize);
    // Each four-digit code becomes two bytes, high byte first. "1111" is stored as 11 11, and
    // "abcd" as ab cd.
    EXPECT_EQ(HexText(memory.mid(Addr::DoorClosedRadioCode, 10)), QStringLiteral("11 11 22 22 00 00 44 44 ab cd"));
    EXPECT_EQ(quint8(memory[Addr::Crc]), KelmData::ImageCrc(ToImage(memory)));
    // Bytes 14 up to the CRC stay as the unit had them: only the codes and the CRC change.
    EXPECT_EQ(HexText(memory.mid(14, Addr::Crc - 14)), HexText(unit.mid(14, Addr::Crc - 14)));
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(TestSupport::ReadAll(backups[0]), unit);
}

TEST_F(CliTest, CodesSetRefusesCodesTheDialogRefuses)
{
    StartUnit(UnitMemory());
    struct Case
    {
        QStringList codes;
        int text;
    };
    // Three digits fail with 11440. Five digits or a non-hex character fail with 11660. Four or
    // six codes fail with 11663. All of these are usage errors with status 2.
    const Case cases[] = {
        {{"123", "2222", "3333", "4444", "5555"}, 11440},
        {{"1111", "2222", "3333", "4444", "55555"}, 11660},
        {{"1111", "2222", "3G33", "4444", "5555"}, 11660},
        {{"1111", "2222", "3333", "4444"}, 11663},
        {{"1111", "2222", "3333", "4444", "5555", "6666"}, 11663},
    };
    for (const Case &c : cases) {
        const KelmRun run = Kelm(QStringList{QStringLiteral("codes"), QStringLiteral("--set")} + c.codes + Port());
        EXPECT_EQ(run.status, 2) << c.codes.join(u' ').toStdString();
        // A usage error is one line, whatever the window's text.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kelm: ")
                                       + TextTable::Text(c.text).section(u'%', 0, 0).replace(u'\n', u' ')))
            << run.err.toStdString();
        // Exactly one newline means the whole error, including any multi-line window text, fits on
        // a single line.
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    }
    EXPECT_EQ(MemoryOut(), startMemory);
    EXPECT_TRUE(Backups().isEmpty());
}

// Two writes of the same file each leave a backup, so the second write does not overwrite the
// first backup.
TEST_F(CliTest, EachWriteKeepsABackupOfItsOwn)
{
    StartUnit(UnitMemory());
    const QString file = WriteFile(QStringLiteral("config.Kelm"), ShippedDefault());
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Kelm(QStringList{QStringLiteral("write"), file} + Port()).status, 0);
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 2);
    // One holds the unit as it was, the other what the first write left in it.
    const QByteArray first = TestSupport::ReadAll(backups[0]);
    const QByteArray second = TestSupport::ReadAll(backups[1]);
    // The order of Backups() is not relied on. Whichever file equals the original unit is taken as
    // the original, and the other as the one left by the first write.
    const QByteArray &original = first == UnitMemory() ? first : second;
    const QByteArray &written = first == UnitMemory() ? second : first;
    EXPECT_EQ(original, UnitMemory());
    // Only bytes 14 up to the start of the summer-time block are compared with the file, because
    // the block and later bytes are computed at each write.
    EXPECT_EQ(HexText(written.mid(14, Addr::DstBlockFirst - 14)), HexText(ShippedDefault().mid(14, Addr::DstBlockFirst - 14)));
}

TEST_F(CliTest, QevVersionAsksTheQev)
{
    // The simulator reports the given version string, and qev-version must print exactly that
    // line.
    ASSERT_TRUE(sim.Start({QStringLiteral("--qev-version"), QStringLiteral("QEV 2.1")}));
    const KelmRun run = Kelm(QStringList{QStringLiteral("qev-version")} + Port());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("QEV 2.1\n"));
}

TEST_F(CliTest, SimCommandServesLikeKelmSim)
{
    SimProcess own;
    // The version string given to the sim command must reach qev-version unchanged, showing that
    // it answers on its port like the separate simulator.
    ASSERT_TRUE(own.Start({QStringLiteral("sim"), QStringLiteral("--qev-version"), QStringLiteral("OWN 1")},
                          QStringLiteral("kelm")));
    const KelmRun run = Kelm({QStringLiteral("qev-version"), QStringLiteral("--port"), own.Port()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("OWN 1\n"));
}

// Every kind of failure: its exit status and the message the window shows.
TEST_F(CliTest, EachFailureHasItsStatusAndMessage)
{
    const QString config = WriteFile(QStringLiteral("config.Kelm"), ShippedDefault());
    struct Case
    {
        const char *what;
        // A single empty string starts a simulator with no arguments, because the empty entry is
        // removed before Start.
        QStringList simArguments; // empty: no simulator
        QStringList command;
        int status;
        // A nonzero value is a TextTable id, and only its text before the first '%' is matched.
        int text; // 0: checked by `message`
        const char *message;
    };
    const Case cases[] = {
        {"no QEV", {}, {"read", "--port", "/nonexistent/ttyQEV"}, 5, 11409, nullptr},
        {"no unit", {"--no-unit"}, {"read"}, 7, 11408, nullptr},
        {"not a KELM", {"--product-type", "5"}, {"read"}, 8, 11431, nullptr},
        {"write refused", {"--fault", "refuse-writes"}, {"write", "CONFIG"}, 9, 11407, nullptr},
        {"verify fails", {"--fault", "hangup:40"}, {"write", "CONFIG"}, 10, 11406, nullptr},
        {"unknown command", {}, {"frobnicate"}, 2, 0, "frobnicate"},
        {"missing file argument", {}, {"show"}, 2, 0, "kelm show [flaggor] FILE"},
        {"unknown language", {}, {"show", "--lang", "fr", "CONFIG"}, 2, 0, "--lang fr"},
        {"unknown region", {}, {"dst", "Atlantis"}, 2, 11661, nullptr},
        {"no such file", {}, {"show", "/nonexistent/config.Kelm"}, 3, 11441, nullptr},
        {"missing output folder", {""}, {"read", "-o", "/nonexistent/dir/out.Kelm"}, 3, 11662, nullptr},
    };
    for (const Case &c : cases) {
        SimProcess unit;
        QStringList command;
        for (const QString &word : c.command)
            command << (word == QLatin1String("CONFIG") ? config : word);
        if (!c.simArguments.isEmpty()) {
            QStringList simArguments = c.simArguments;
            simArguments.removeAll(QString());
            ASSERT_TRUE(unit.Start(simArguments)) << c.what;
            // The port is added only when a simulator runs. Other cases rely on the port in their
            // own command, or on none.
            command << QStringLiteral("--port") << unit.Port();
        }
        // Quiet: nothing but the marked messages on standard error.
        const KelmRun run = Kelm(command + QStringList{QStringLiteral("-q")});
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err.toStdString();
        // Either the marked window text up to its first placeholder, or the literal fragment from
        // `message`, such as the unknown command's name.
        const QString expected = c.text ? Marked(TextTable::Text(c.text).section(u'%', 0, 0)) : QString::fromLatin1(c.message);
        EXPECT_TRUE(run.err.contains(expected)) << c.what << ": " << run.err.toStdString();
        // With -q, every non-empty standard error line must carry the "kelm: " prefix, so no
        // unprefixed progress text remains.
        for (const QString &line : run.err.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith(QStringLiteral("kelm: "))) << c.what << ": " << line.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.what << ": " << run.out.toStdString();
    }
}

TEST_F(CliTest, WrongFileLengthIsRefused)
{
    // A 100-byte file is the wrong length for an image. It is refused with status 3 and text
    // 11439.
    const KelmRun run = Kelm({QStringLiteral("show"), WriteFile(QStringLiteral("short.Kelm"), QByteArray(100, '\0'))});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kelm: "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(TextTable::Text(11439)));
}

// Without a backup nothing is written, unless the user says so with --no-backup.
TEST_F(CliTest, ABackupThatCannotBeSavedStopsEveryWritingCommand)
{
    const QString config = WriteFile(QStringLiteral("c.Kelm"), ShippedDefault());
    // The three commands that write to a unit. Each is tried without and with --no-backup.
    const QStringList commands[] = {
        {QStringLiteral("write"), config},
        {QStringLiteral("restore"), config, QStringLiteral("--other-unit")},
        {QStringLiteral("codes"), QStringLiteral("--set"), QStringLiteral("1111"), QStringLiteral("2222"),
         QStringLiteral("3333"), QStringLiteral("4444"), QStringLiteral("5555")},
    };
    // A file where the backup folder belongs.
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    // A plain file named Backups blocks the backup folder from being created.
    ASSERT_TRUE(TestSupport::WriteAll(DataFolder() + QStringLiteral("/Backups"), "in the way"));
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.first().toStdString());
        SimProcess unit;
        // A fresh simulator per command, so each starts from UnitMemory and the memory comparison
        // below holds.
        ASSERT_TRUE(unit.Start({QStringLiteral("--image"), WriteFile(QStringLiteral("unit.bin"), UnitMemory()),
                                QStringLiteral("--memory-out"), MemoryOutPath()}));
        const QStringList port{QStringLiteral("--port"), unit.Port()};

        const KelmRun stopped = Kelm(command + port);
        // Status 12. The message names the backup path it would have used, including the serial
        // number, and the unit is left unchanged.
        EXPECT_EQ(stopped.status, 12);
        const QString text = TextTable::Text(11667);
        EXPECT_TRUE(stopped.err.contains(Marked(text.section(u'%', 0, 0)))) << stopped.err.toStdString();
        EXPECT_TRUE(stopped.err.contains(DataFolder() + QStringLiteral("/Backups/KELM-654321-")))
            << stopped.err.toStdString();
        EXPECT_EQ(MemoryOut(), UnitMemory());

        // --no-backup lets the same command through. Text 11666 notes the missing backup, and the
        // memory does change.
        const KelmRun written = Kelm(command + port + QStringList{QStringLiteral("--no-backup")});
        EXPECT_EQ(written.status, 0) << written.err.toStdString();
        EXPECT_TRUE(written.err.contains(TextTable::Text(11666))) << written.err.toStdString();
        EXPECT_NE(MemoryOut(), UnitMemory());
    }
}

// The three device commands agree on a QEV that is not there.
TEST_F(CliTest, EveryDeviceCommandNamesAMissingQevAlike)
{
    const QString config = WriteFile(QStringLiteral("c.Kelm"), ShippedDefault());
    struct Case
    {
        const char *what;
        QStringList port;
        QString cause;
    };
    // Two causes: no port given and none found (11668, naming the QEV description), or a given
    // port path that does not exist (11669, with the path and an empty second argument).
    const Case cases[] = {
        {"no port given or found", {}, TextTable::Format(11668, {QString::fromLatin1(KelmLink::QevDescription)})},
        {"a port that is not there", {QStringLiteral("--port"), home.filePath(QStringLiteral("ttyGone"))},
         TextTable::Format(11669, {home.filePath(QStringLiteral("ttyGone")), QString()})},
    };
    const QStringList commands[] = {
        {QStringLiteral("read")},
        {QStringLiteral("write"), config},
        {QStringLiteral("codes")},
        {QStringLiteral("codes"), QStringLiteral("--set"), QStringLiteral("1111"), QStringLiteral("2222"),
         QStringLiteral("3333"), QStringLiteral("4444"), QStringLiteral("5555")},
    };
    for (const Case &c : cases) {
        for (const QStringList &command : commands) {
            SCOPED_TRACE(std::string(c.what) + ": " + command.join(u' ').toStdString());
            const KelmRun run = Kelm(command + c.port);
            // Status 5 for every command. The cause comes first, then text 11409. The first line
            // of text 11306 must not appear.
            EXPECT_EQ(run.status, 5);
            // The cause first, then the window's words.
            EXPECT_TRUE(run.err.startsWith(Marked(c.cause))) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(Marked(TextTable::Text(11409)))) << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(TextTable::Text(11306).section(u'\n', 0, 0))) << run.err.toStdString();
        }
    }
    // A QEV without a unit: 7 for every command, with the read's words.
    ASSERT_TRUE(sim.Start({QStringLiteral("--no-unit")}));
    for (const QStringList &command : commands) {
        const KelmRun run = Kelm(command + Port());
        EXPECT_EQ(run.status, 7) << command.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(Marked(TextTable::Text(11408)))) << run.err.toStdString();
    }
}

TEST_F(CliTest, APortWithoutPermissionNamesTheGroupToJoin)
{
    const QString config = WriteFile(QStringLiteral("c.Kelm"), ShippedDefault());
    ASSERT_TRUE(sim.Start({}));
    // Removes every permission from the simulated port, so a non-root user cannot open it.
    ASSERT_TRUE(QFile::setPermissions(sim.Port(), QFileDevice::Permissions()));
    for (const QStringList &command : {QStringList{QStringLiteral("read")}, QStringList{QStringLiteral("write"), config},
                                       QStringList{QStringLiteral("codes")}}) {
        KelmRun run;
        // KelmAsUser runs kelm as another user. It returns false only when running as root with no
        // such user, and then the test is skipped.
        if (!KelmAsUser(command + Port(), run))
            GTEST_SKIP() << "runs as root, and there is no user to run kelm as";
        // Status 6. Text 11656 comes first, then the usermod -aG and udev hints, then the general
        // 11409.
        EXPECT_EQ(run.status, 6) << command.join(u' ').toStdString() << ": " << run.err.toStdString();
        // The permission problem first: the group to join, and the desktop user's access.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kelm: ") + TextTable::Text(11656).section(u'%', 0, 0)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usermod -aG"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("udev"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(Marked(TextTable::Text(11409)))) << run.err.toStdString();
    }
}

TEST_F(CliTest, ReadOutputOverALongFileKeepsItsLength)
{
    const QByteArray unit = UnitMemory();
    StartUnit(unit);
    // An output file longer than the image, BufferSize bytes of 0x11.
    const QString path = WriteFile(QStringLiteral("long.Kelm"), QByteArray(BufferSize, '\x11'));
    const KelmRun run = Kelm(QStringList{QStringLiteral("read"), QStringLiteral("-o"), path} + Port());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The file keeps its length. The image fills the start and the rest is 0xFF, not the old 0x11
    // content.
    EXPECT_EQ(TestSupport::ReadAll(path), unit + QByteArray(BufferSize - ImageSize, '\xFF'));
}

// A shared folder where the user may rewrite his files but create none.
TEST_F(CliTest, ReadOutputIntoAFolderThatTakesNoNewFilesRewritesTheFileInPlace)
{
    const QByteArray unit = UnitMemory();
    StartUnit(unit);
    // Whoever runs kelm must be able to open the simulated port.
    ASSERT_TRUE(QFile::setPermissions(sim.Port(), QFileDevice::ReadOther | QFileDevice::WriteOther
                                                      | QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString folder = home.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString existing = folder + QStringLiteral("/Door.Kelm");
    ASSERT_TRUE(TestSupport::WriteAll(existing, QByteArray(ImageSize, '\x22')));
    // When running as root, the home folder is handed to the other user first. If that fails, the
    // test is skipped.
    if (Unprivileged::NeedsOtherUser() && !Unprivileged::GiveTo(home.path()))
        GTEST_SKIP() << "runs as root, and there is no user to run kelm as";
    // Read and search only: existing files can be rewritten, but no new entry can be created in
    // the folder.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther));

    KelmRun run;
    if (!KelmAsUser(QStringList{QStringLiteral("read"), QStringLiteral("-o"), existing} + Port(), run))
        GTEST_SKIP() << "runs as root, and there is no user to run kelm as";
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(TestSupport::ReadAll(existing), unit);

    const QString fresh = folder + QStringLiteral("/New.Kelm");
    ASSERT_TRUE(KelmAsUser(QStringList{QStringLiteral("read"), QStringLiteral("-o"), fresh} + Port(), run));
    // A new file cannot be created, so the read fails with status 3 and text 11662. The text
    // carries the path and reason 11631, and nothing else appears in the folder.
    EXPECT_EQ(run.status, 3);
    // The reason in the interface language, from the text table.
    EXPECT_TRUE(run.err.contains(Marked(TextTable::Format(11662, {fresh, TextTable::Text(11631)}))))
        << run.err.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Door.Kelm")});
    // Gives the owner write access to the folder again after the test.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Where each writing command verifies, a byte that differs afterwards fails it.
TEST_F(CliTest, AByteThatDiffersAfterTheWriteEndsInAVerificationFailure)
{
    const QString config = WriteFile(QStringLiteral("c.Kelm"), ShippedDefault());
    const QStringList write{QStringLiteral("write"), config};
    const QStringList codes{QStringLiteral("codes"), QStringLiteral("--set"), QStringLiteral("1111"), QStringLiteral("2222"),
                            QStringLiteral("3333"), QStringLiteral("4444"), QStringLiteral("5555")};
    struct Case
    {
        int address;
        int write;
        int codes;
    };
    // Each row is a byte address the simulator corrupts after the write, with the expected status
    // for write and for codes --set. Status 10 means verification caught the difference, and 0
    // means the difference went unnoticed.
    const Case cases[] = {{0, 10, 10}, {13, 10, 10}, {14, 10, 0}, {224, 10, 10}, {225, 0, 0},
                          {230, 0, 0}, {231, 10, 0}, {237, 10, 0}, {238, 0, 0}, {239, 0, 0}};
    for (const Case &c : cases) {
        // Each command gets a fresh simulator for the same corrupted address, so neither run
        // affects the other.
        for (const auto &[command, status] : {std::pair{write, c.write}, std::pair{codes, c.codes}}) {
            SCOPED_TRACE(c.address);
            SimProcess unit;
            ASSERT_TRUE(unit.Start({QStringLiteral("--image"), WriteFile(QStringLiteral("unit.bin"), UnitMemory()),
                                    QStringLiteral("--fault"), QStringLiteral("corrupt-after-write:%1").arg(c.address)}));
            const KelmRun run = Kelm(command + QStringList{QStringLiteral("--port"), unit.Port()});
            EXPECT_EQ(run.status, status) << command.first().toStdString() << ": " << run.err.toStdString();
            // Only failing runs are checked for text 11406. A status-0 run has no verification
            // message to look for.
            if (status == 10) {
                EXPECT_TRUE(run.err.contains(Marked(TextTable::Text(11406)))) << run.err.toStdString();
            }
        }
    }
}

} // namespace
