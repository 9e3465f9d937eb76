/*
 * Drives the main window's three device commands (read, write and change radio codes) against the
 * simulated unit. Each test checks the numbered texts the scripted prompt showed, what the window
 * then displays, what the unit's memory holds, and that the link, the wait cursor and the progress
 * bar are put back. Parameterised tables cover read and write outcomes by fault, product type, CRC
 * and program version. Single tests cover status texts, event-loop responsiveness, refusing a
 * second command, the radio-codes dialog, where verification looks, backups and the demo unit.
 */
#include "DeviceWindowFixture.h"

#include "Demo.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Both ends are inclusive: Slice(bytes, 4, 5) is mid(4, 2), the two bytes at 4 and 5.
QByteArray Slice(const QByteArray &bytes, int first, int last)
{
    return bytes.mid(first, last - first + 1);
}

// ---- Read From Device ----

struct WindowReadCase
{
    const char *name;
    // True sends the link to a port that does not exist, and no unit is started.
    bool noQev;
    QList<SimFault> faults;
    int productType;
    // True bumps the CRC byte after sealing, so the stored CRC cannot match.
    bool wrongCrc;
    int doorClosedAlarmType;
    // The text numbers the prompt must show, in order.
    QList<int> numbers;
    // Whether the window adopts the read image rather than keeping its configuration.
    bool taken;
};

// Makes gtest print only the case name instead of a dump of the struct's bytes.
void PrintTo(const WindowReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowRead : public DeviceWindowFixture, public ::testing::WithParamInterface<WindowReadCase>
{
};

TEST_P(WindowRead, ShowsTheMessageAndKeepsOrTakesTheImage)
{
    const WindowReadCase &c = GetParam();
    QByteArray memory = UnitMemory();
    memory[Addr::InPassageDelay] = 45;
    memory[Addr::ProductType] = char(c.productType);
    memory[Addr::DoorClosedAlarmType] = char(c.doorClosedAlarmType);
    // Sealing after the three edits keeps the CRC valid for all of them; the wrong-CRC bump must
    // follow it.
    memory = Sealed(memory);
    if (c.wrongCrc)
        memory[Addr::Crc] = char(memory[Addr::Crc] + 1);
    if (c.noQev)
        NoQev();
    else
        StartUnit(memory, c.faults);
    // The typed 99 survives neither outcome: a taken image shows 45, and otherwise the field shows
    // the New default 30.
    Edit("edtInPassageDelay")->setText(QStringLiteral("99"));
    const QString titleBefore = window->windowTitle();
    QStringList fieldBehindBox;
    // One entry per shown box, holding the field as it stood behind that box; the size check below
    // relies on this.
    prompt.whenShown = [&] { fieldBehindBox.append(Edit("edtInPassageDelay")->text()); };

    window->mnuComReadFromDeviceClick();

    EXPECT_EQ(prompt.Numbers(), c.numbers);
    // A field that cannot be shown, and the read's success, are told over the
    // image taken; an image not proven is told before it is shown.
    ASSERT_EQ(fieldBehindBox.size(), c.numbers.size());
    if (c.numbers.last() == 11305 || c.numbers.last() == 11418) {
        EXPECT_EQ(fieldBehindBox.last(), QStringLiteral("45"));
    }
    if (c.numbers.first() == 11434) {
        EXPECT_EQ(fieldBehindBox.first(), QStringLiteral("30"));
    }
    EXPECT_FALSE(window->DeviceLink().IsOpen());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Find<QProgressBar>("sbProgress")->isVisible());
    if (c.taken) {
        EXPECT_EQ(window->Data().ConfigOrigin, Origin::ReadFromUnit);
        EXPECT_EQ(Edit("edtInPassageDelay")->text(), QStringLiteral("45"));
        // The whole image is compared, CRC byte included, so in the WrongCrc case the window keeps
        // the image exactly as read without resealing it.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(window->Data().EditedImage.data()), ImageSize), memory);
        EXPECT_TRUE(window->windowTitle().contains(TextTable::Text(11601))) << qPrintable(window->windowTitle());
    } else {
        // New ran first: the default is in the window.
        EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
        EXPECT_EQ(Edit("edtInPassageDelay")->text(), QStringLiteral("30"));
        EXPECT_EQ(window->windowTitle(), titleBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowRead,
    ::testing::Values(WindowReadCase{"NoQev", true, {}, 7, false, 5, {11409}, false},
                      WindowReadCase{"NoAnswerToPresence", false, {{SimFault::SilentPresence}}, 7, false, 5, {11408},
                                     false},
                      WindowReadCase{"FirstReadFails", false, {{SimFault::SilentBlock, 240}}, 7, false, 5, {11408}, false},
                      WindowReadCase{"WholeReadFails", false, {{SimFault::SilentBlock, 0}}, 7, false, 5, {11306}, false},
                      WindowReadCase{"ProductType6", false, {}, 6, false, 5, {11431}, false},
                      WindowReadCase{"WrongCrc", false, {}, 7, true, 5, {11434}, true},
                      WindowReadCase{"AlarmTypeNotInList", false, {}, 7, false, 20, {11418}, true},
                      WindowReadCase{"Success", false, {}, 7, false, 5, {11305}, true}),
    [](const ::testing::TestParamInfo<WindowReadCase> &info) { return std::string(info.param.name); });

class DeviceWindow : public DeviceWindowFixture
{
};

TEST_F(DeviceWindow, ReadNamesTheAlarmTypeFieldItsAddressAndCode)
{
    QByteArray memory = UnitMemory();
    memory[Addr::DoorClosedAlarmType] = 20;
    StartUnit(Sealed(memory));
    window->mnuComReadFromDeviceClick();
    ASSERT_EQ(prompt.shown.size(), 1);
    // The message gets three arguments: the field label built from texts 11102 and 11108, the
    // address 34 and the unit's value 20.
    EXPECT_EQ(prompt.shown[0].text,
              TextTable::Format(11418, {TextTable::Text(11102) + QStringLiteral(" : ") + TextTable::Text(11108),
                                        QStringLiteral("34"), QStringLiteral("20")}));
}

TEST_F(DeviceWindow, ReadStatusTexts)
{
    // Each StartUnit below replaces the previous unit, so the three reads are independent attempts
    // in one window.
    StartUnit(UnitMemory(), {{SimFault::SilentBlock, 0}});
    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(window->StatusText(), TextTable::Text(11306));

    QByteArray memory = UnitMemory();
    memory[Addr::Crc] = char(memory[Addr::Crc] + 1);
    StartUnit(memory);
    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(window->StatusText(), QString()) << "a CRC error empties the status bar";

    StartUnit(UnitMemory());
    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(window->StatusText(), TextTable::Text(11305));
}

// ---- Write To Device ----

struct WindowWriteCase
{
    const char *name;
    bool noQev;
    QList<SimFault> faults;
    // Program version written into the unit before sealing; the table's case names use this pair.
    int major;
    int minor;
    int productType;
    // State of the time-schedule checkbox when the write starts.
    bool schedule;
    QList<int> numbers;
    // Whether any command starting with W reaches the unit.
    bool written;
};

void PrintTo(const WindowWriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowWrite : public DeviceWindowFixture, public ::testing::WithParamInterface<WindowWriteCase>
{
};

TEST_P(WindowWrite, ShowsTheMessageAndWritesOnlyWhenAllowed)
{
    const WindowWriteCase &c = GetParam();
    QByteArray memory = UnitMemory();
    memory[Addr::ProgramVersionMajor] = char(c.major);
    memory[Addr::ProgramVersionMinor] = char(c.minor);
    memory[Addr::ProductType] = char(c.productType);
    memory = Sealed(memory);
    if (c.noQev)
        NoQev();
    else
        StartUnit(memory, c.faults);
    Find<QCheckBox>("cbEnableTimeSchedule")->setChecked(c.schedule);
    Edit("edtInPassageDelay")->setText(QStringLiteral("77")); // in the block that starts at 46
    // Only the version-1 cases set these two fields, and only those cases expect 11501 and 11502
    // before the final text.
    if (c.major == 1) {
        Edit("edtAutoResetTime")->setText(QStringLiteral("60"));
        Find<QCheckBox>("cbEnablePeekFunction")->setChecked(true);
    }
    // The clock of the unit last read.
    Edit("edtDate")->setText(QStringLiteral("2026-03-01"));
    Edit("edtTime")->setText(QStringLiteral("08:00:00"));
    prompt.Clear();
    QStringList dateBehindBox;
    prompt.whenShown = [&] { dateBehindBox.append(Edit("edtDate")->text()); };

    window->mnuComWriteToDeviceClick();

    EXPECT_EQ(prompt.Numbers(), c.numbers);
    // Every case, including those that never reach the unit, leaves this origin.
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::WrittenToUnit);
    EXPECT_FALSE(window->DeviceLink().IsOpen());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // sim is empty in the NoQev case, so there is nothing to inspect.
    if (sim) {
        EXPECT_EQ(!Commands('W').isEmpty(), c.written);
        if (!c.written) {
            // A write that never went out leaves the unit byte for byte as it started.
            EXPECT_EQ(sim->Memory(), memory);
        }
    }
    // Only the V519Schedule case expects 11405, and only then do the date and time read "---".
    const bool clockNote = c.numbers.contains(11405);
    EXPECT_EQ(Edit("edtDate")->text() == QStringLiteral("---"), clockNote);
    EXPECT_EQ(Edit("edtTime")->text() == QStringLiteral("---"), clockNote);
    // The note on the unit's clock is given over the date and time it voids.
    if (clockNote) {
        EXPECT_EQ(dateBehindBox.last(), QStringLiteral("---"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowWrite,
    ::testing::Values(
        WindowWriteCase{"NoQev", true, {}, 2, 8, 7, false, {11409}, false},
        WindowWriteCase{"NoAnswerToPresence", false, {{SimFault::SilentPresence}}, 2, 8, 7, false, {11408}, false},
        WindowWriteCase{"FirstReadFails", false, {{SimFault::SilentBlock, 0}}, 2, 8, 7, false, {11408}, false},
        WindowWriteCase{"ProductType6", false, {}, 2, 8, 6, false, {11431}, false},
        WindowWriteCase{"WriteRefused", false, {{SimFault::RefuseWrites}}, 2, 8, 7, false, {11407}, true},
        WindowWriteCase{"ReadBackDiffers", false, {{SimFault::ForgetWrites, 46}}, 2, 8, 7, false, {11406}, true},
        WindowWriteCase{"V518Schedule", false, {}, 2, 6, 7, true, {11504}, false},
        WindowWriteCase{"V518", false, {}, 2, 6, 7, false, {11404}, true},
        WindowWriteCase{"V519Schedule", false, {}, 2, 7, 7, true, {11405}, true},
        WindowWriteCase{"V520", false, {}, 2, 8, 7, false, {11404}, true},
        WindowWriteCase{"Version1Warnings", false, {}, 1, 5, 7, false, {11501, 11502, 11404}, true},
        WindowWriteCase{"Version1WarningsAndSchedule", false, {}, 1, 5, 7, true, {11501, 11502, 11504}, false}),
    [](const ::testing::TestParamInfo<WindowWriteCase> &info) { return std::string(info.param.name); });

TEST_F(DeviceWindow, AfterAWriteTheUnitHoldsTheWindowClockAndSummerTimeTables)
{
    const QByteArray before = UnitMemory();
    StartUnit(before);
    Edit("edtInPassageDelay")->setText(QStringLiteral("77"));
    Edit("edtOutPassageDelay")->setText(QStringLiteral("12"));
    auto *regions = Find<QComboBox>("cbbxDaylightSavingTimeRegion");
    regions->setCurrentIndex(1); // Europe: last Sunday of March to last Sunday of October

    window->mnuComWriteToDeviceClick();
    ASSERT_EQ(prompt.Numbers(), QList<int>({11404}));
    // After a successful write the status bar shows 11403 while the box shows 11404.
    EXPECT_EQ(window->StatusText(), TextTable::Text(11403));

    const QByteArray after = sim->Memory();
    const ImageBuffer unit = Image(after);
    EXPECT_EQ(after[Addr::InPassageDelay], 77);
    EXPECT_EQ(after[Addr::OutPassageDelay], 12);
    EXPECT_EQ(Slice(after, 1, 13), Slice(before, 1, 13)) << "the unit's radio codes";
    EXPECT_EQ(Slice(after, Addr::FactoryAreaFirst, Addr::FactoryAreaLast),
              Slice(before, Addr::FactoryAreaFirst, Addr::FactoryAreaLast));
    // The write recomputes the CRC over the new contents.
    EXPECT_TRUE(KelmData::CheckImageCrc(unit));

    // Clock stamp: the PC's wall clock, three seconds ahead for the write.
    const QDateTime stamped = Now().addSecs(3);
    EXPECT_EQ(KelmData::UnitClock(unit).date(), stamped.date());
    EXPECT_EQ(KelmData::UnitClock(unit).time(), stamped.time());
    // Flag byte set to 1 alongside the clock stamp.
    EXPECT_EQ(after[Addr::ClockSet], 1);

    // The first year is stored as its last two digits (26 for 2026), with a 60-minute shift.
    EXPECT_EQ(after[Addr::DstFirstYear], 26);
    EXPECT_EQ(after[Addr::DstAdjustMinutes], 60);
    for (int i = 0; i < Addr::DstYearCount; ++i) {
        const int year = 2026 + i;
        QDate lastMarchSunday(year, 3, 31);
        while (lastMarchSunday.dayOfWeek() != Qt::Sunday)
            lastMarchSunday = lastMarchSunday.addDays(-1);
        QDate lastOctoberSunday(year, 10, 31);
        while (lastOctoberSunday.dayOfWeek() != Qt::Sunday)
            lastOctoberSunday = lastOctoberSunday.addDays(-1);
        // Each year takes a two-byte word, stored as a zero-based day of the year. For 2026 the
        // last Sunday of March is 29 March, day 88, stored as 87; the last Sunday of October is 25
        // October, day 298, stored as 297.
        EXPECT_EQ(KelmData::ReadWord(unit, Addr::DstStartDays + 2 * i), lastMarchSunday.dayOfYear() - 1) << year;
        EXPECT_EQ(KelmData::ReadWord(unit, Addr::DstStopDays + 2 * i), lastOctoberSunday.dayOfYear() - 1) << year;
    }

    // The unit as it was is kept in the data directory.
    QStringList backups;
    QDirIterator it(window->ProgramDataDirectory + QStringLiteral("Backups"), {QStringLiteral("KELM-100001-*.Kelm")});
    while (it.hasNext())
        backups.append(it.next());
    // Exactly one backup matches the pattern, and it holds the memory from before the write.
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(TestSupport::ReadAll(backups[0]), before);
}

TEST_F(DeviceWindow, AFieldThatCannotBeStoredStopsTheWriteBeforeTheLinkOpens)
{
    StartUnit(UnitMemory());
    // A value that cannot be stored stops the write with 11419, and not a single command reaches
    // the unit.
    Edit("edtInPassageDelay")->setText(QStringLiteral("4x"));
    prompt.Clear();
    window->mnuComWriteToDeviceClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>({11419}));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::WrittenToUnit);
    EXPECT_TRUE(sim->Commands().isEmpty());
}

TEST_F(DeviceWindow, AWriteThenReadShowsWhatWasWritten)
{
    StartUnit(UnitMemory());
    Edit("edtInPassageDelay")->setText(QStringLiteral("88"));
    window->mnuComWriteToDeviceClick();
    // New puts the default 30 back, so the 88 shown afterwards can only come from the read.
    window->mnuFileNewClick();
    ASSERT_EQ(Edit("edtInPassageDelay")->text(), QStringLiteral("30"));
    prompt.Clear();
    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>({11305}));
    EXPECT_EQ(Edit("edtInPassageDelay")->text(), QStringLiteral("88"));
}

// ---- Running a command ----

TEST_F(DeviceWindow, ProgressAdvancesBlockByBlockAndTheWindowRepaintsMeanwhile)
{
    StartUnit(UnitMemory());
    int highest = 0;
    int ticks = 0;
    bool shownWhileRunning = false;
    QTimer sampler;
    // With a zero interval the sampler fires on every pass of the event loop while the read runs;
    // over 17 ticks proves the loop ran, and a value of 10 or more proves the bar advanced.
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        // Looked up on every tick, since the lookup may run before or after the bar shows.
        auto *bar = window->findChild<QProgressBar *>(QStringLiteral("sbProgress"));
        ++ticks;
        if (bar && bar->isVisible() && window->DeviceCommandRunning()) {
            shownWhileRunning = true;
            highest = std::max(highest, bar->value());
        }
    });
    sampler.start();
    window->mnuComReadFromDeviceClick();
    sampler.stop();
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_GE(highest, 10) << "the bar follows the blocks";
    EXPECT_GT(ticks, 17);
    EXPECT_FALSE(Find<QProgressBar>("sbProgress")->isVisible());
    EXPECT_FALSE(window->DeviceCommandRunning());
}

TEST_F(DeviceWindow, ASilentUnitKeepsTheWindowAliveForNoLongerThanItsTimeout)
{
    // The unit does not answer, so the read waits out its timeout within the 1500 ms bound.
    StartUnit(UnitMemory(), {}, false);
    int ticksWhileWaiting = 0;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (window->DeviceCommandRunning())
            ++ticksWhileWaiting;
    });
    sampler.start();
    QElapsedTimer elapsed;
    elapsed.start();
    window->mnuComReadFromDeviceClick();
    EXPECT_LT(elapsed.elapsed(), 1500);
    EXPECT_GE(ticksWhileWaiting, 5) << "the 350 ms presence wait let the event loop run";
    EXPECT_EQ(prompt.Numbers(), QList<int>({11408}));
}

TEST_F(DeviceWindow, NoDeviceCommandStartsWhileOneRuns)
{
    StartUnit(UnitMemory());
    qsizetype commandsWhenBoxShown = -1;
    prompt.onMessage = [&](int) {
        // The guard runs the body for the first box only, while the read is still running.
        if (commandsWhenBoxShown >= 0)
            return;
        commandsWhenBoxShown = sim->Commands().size();
        EXPECT_TRUE(window->DeviceCommandRunning());
        // None of the three calls may send a command or show a message: the count and the single
        // 11305 below prove both.
        window->mnuComReadFromDeviceClick();
        window->mnuComWriteToDeviceClick();
        window->mnuComChangeDeviceRadioCodesClick();
    };
    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(sim->Commands().size(), commandsWhenBoxShown);
    EXPECT_EQ(prompt.Numbers(), QList<int>({11305}));
}

TEST_F(DeviceWindow, TheHourglassShowsWhileTheLinkIsOpenButNotOverAMessageBox)
{
    // A silent block keeps the link open long enough to sample and also ends in a message box.
    StartUnit(UnitMemory(), {{SimFault::SilentBlock, 0}});
    bool hourglassDuringTransfer = false;
    bool hourglassOverBox = true;
    QTimer sampler;
    sampler.setInterval(10);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (window->DeviceLink().IsOpen() && QApplication::overrideCursor()
            && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            hourglassDuringTransfer = true;
    });
    // Records whether any override cursor is present when a box appears; the start value true
    // makes a missing box fail the test.
    prompt.onMessage = [&](int) { hourglassOverBox = QApplication::overrideCursor() != nullptr; };
    sampler.start();
    window->mnuComReadFromDeviceClick();
    EXPECT_TRUE(hourglassDuringTransfer);
    EXPECT_FALSE(hourglassOverBox);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- Change Device Radio Codes ----

TEST_F(DeviceWindow, RadioCodesAbortWritesNothingAndSaysNothing)
{
    const QByteArray memory = UnitMemory();
    StartUnit(memory);
    bool linkOpenInDialog = false;
    WhenDialogShows([&](TfrmWriteRadioCodes &d) {
        linkOpenInDialog = window->DeviceLink().IsOpen();
        // The first old code is shown as hex text built from the unit's first two code bytes, 0x1A
        // 0x01.
        EXPECT_EQ(d.OldCodes()[0], QStringLiteral("1A01"));
        d.btnAbortClick();
    });
    window->mnuComChangeDeviceRadioCodesClick();
    EXPECT_TRUE(linkOpenInDialog);
    EXPECT_TRUE(prompt.Numbers().isEmpty());
    EXPECT_EQ(sim->Memory(), memory);
    EXPECT_FALSE(window->DeviceLink().IsOpen());
}

TEST_F(DeviceWindow, RadioCodesShortCodeKeepsTheDialogOpen)
{
    const QByteArray memory = UnitMemory();
    StartUnit(memory);
    bool stillOpen = false;
    WhenDialogShows([&](TfrmWriteRadioCodes &d) {
        // A three-character code is refused with 11440 and the dialog stays visible; Abort then
        // closes it so the command can return.
        NewCode(3)->setText(QStringLiteral("12A"));
        d.btnWriteToDeviceClick();
        stillOpen = d.isVisible();
        d.btnAbortClick();
    });
    window->mnuComChangeDeviceRadioCodesClick();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(prompt.Numbers(), QList<int>({11440}));
    EXPECT_EQ(sim->Memory(), memory);
}

TEST_F(DeviceWindow, RadioCodesFfffIsWarnedButStillWritten)
{
    StartUnit(UnitMemory());
    const QString titleBefore = window->windowTitle();
    const QString fieldBefore = Edit("edtInPassageDelay")->text();
    WhenDialogShows([&](TfrmWriteRadioCodes &d) {
        // Lower case is accepted: row 2 becomes bytes 6 and 7 as FF FF, row 5 becomes bytes 12 and
        // 13, and row 1 at 4 and 5 is left untouched.
        NewCode(2)->setText(QStringLiteral("ffff"));
        NewCode(5)->setText(QStringLiteral("BEEF"));
        d.btnWriteToDeviceClick();
    });
    window->mnuComChangeDeviceRadioCodesClick();
    // 11429 warns about FFFF, and the write still goes on to 11404.
    EXPECT_EQ(prompt.Numbers(), QList<int>({11429, 11404}));
    const QByteArray after = sim->Memory();
    EXPECT_EQ(Slice(after, 6, 7), QByteArray("\xFF\xFF", 2));
    EXPECT_EQ(Slice(after, 12, 13), QByteArray("\xBE\xEF", 2));
    EXPECT_EQ(Slice(after, 4, 5), QByteArray("\x1A\x01", 2));
    EXPECT_TRUE(KelmData::CheckImageCrc(Image(after)));
    EXPECT_EQ(window->StatusText(), TextTable::Text(11403));
    // The window's configuration is not touched.
    EXPECT_EQ(window->windowTitle(), titleBefore);
    EXPECT_EQ(Edit("edtInPassageDelay")->text(), fieldBefore);
    // The codes write goes straight to the unit; the window keeps the origin New from SetUp.
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
}

TEST_F(DeviceWindow, RadioCodesOfAUnitHoldingFfffAreWarnedBeforeTheDialogShows)
{
    QByteArray memory = UnitMemory();
    // Bytes 8 and 9 are row 3's code, so the unit already holds FFFF there.
    memory[8] = char(0xFF);
    memory[9] = char(0xFF);
    StartUnit(Sealed(memory));
    QList<int> numbersWhenShown;
    WhenDialogShows([&](TfrmWriteRadioCodes &d) {
        numbersWhenShown = prompt.Numbers();
        d.btnAbortClick();
    });
    window->mnuComChangeDeviceRadioCodesClick();
    EXPECT_EQ(numbersWhenShown, QList<int>({11429}));
}

TEST_F(DeviceWindow, RadioCodesWithoutAQevReportAFailedRead)
{
    NoQev();
    // The read fails with 11306 before any dialog, so no WhenDialogShows is needed.
    window->mnuComChangeDeviceRadioCodesClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>({11306}));
    EXPECT_FALSE(dialog->isVisible());
}

// The edges of what each command verifies; every address is covered by the
// device command tests.
TEST_F(DeviceWindow, AByteThatDiffersAfterTheWriteFailsTheVerificationWhereItIsCompared)
{
    struct Case
    {
        // Byte the unit changes after each write.
        int address;
        // Texts expected after a full write and after a codes write, in that order.
        QList<int> write;
        QList<int> codes;
    };
    // Of these addresses, a full write flags the edges of 0 to 224 and of 231 to 237 but passes
    // 225, 230, 238 and 239; a codes write flags 0, 13 and 224 only.
    const Case cases[] = {
        {0, {11406}, {11406}},     {13, {11406}, {11406}},   {14, {11406}, {11404}},
        {224, {11406}, {11406}},   {225, {11404}, {11404}},  {230, {11404}, {11404}},
        {231, {11406}, {11404}},   {237, {11406}, {11404}},  {238, {11404}, {11404}},
        {239, {11404}, {11404}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        // A fresh unit for each command, because the first write changed the memory the second
        // would start from.
        StartUnit(UnitMemory(), {{SimFault::CorruptAfterWrite, c.address}});
        prompt.Clear();
        window->mnuComWriteToDeviceClick();
        EXPECT_EQ(prompt.Numbers(), c.write);

        StartUnit(UnitMemory(), {{SimFault::CorruptAfterWrite, c.address}});
        prompt.Clear();
        WhenDialogShows([&](TfrmWriteRadioCodes &d) {
            NewCode(1)->setText(QStringLiteral("C0DE"));
            d.btnWriteToDeviceClick();
        });
        window->mnuComChangeDeviceRadioCodesClick();
        EXPECT_EQ(prompt.Numbers(), c.codes);
    }
}

// A backup that cannot be saved: the person is asked, No being the default.
TEST_F(DeviceWindow, ABackupThatCannotBeSavedIsAQuestionBeforeEveryWrite)
{
    // A file where the Backups folder belongs.
    ASSERT_TRUE(TestSupport::WriteAll(window->ProgramDataDirectory + QStringLiteral("Backups"), "in the way"));
    // Both commands, each with both answers, so the question must come before the first W command
    // in all four runs.
    for (const bool codes : {false, true}) {
        for (const UserPrompt::Answer answer : {UserPrompt::Answer::No, UserPrompt::Answer::Yes}) {
            SCOPED_TRACE(std::string(codes ? "codes" : "write") + (answer == UserPrompt::Answer::Yes ? " Yes" : " No"));
            const QByteArray before = UnitMemory();
            StartUnit(before);
            prompt.Clear();
            // The queued answer goes to the Yes/No question about the backup.
            prompt.answers.enqueue(answer);
            if (codes) {
                WhenDialogShows([&](TfrmWriteRadioCodes &d) {
                    NewCode(1)->setText(QStringLiteral("C0DE"));
                    d.btnWriteToDeviceClick();
                });
                window->mnuComChangeDeviceRadioCodesClick();
            } else {
                window->mnuComWriteToDeviceClick();
            }
            const bool yes = answer == UserPrompt::Answer::Yes;
            ASSERT_FALSE(prompt.shown.isEmpty());
            EXPECT_EQ(prompt.shown[0].textNumber, 11665);
            EXPECT_EQ(prompt.shown[0].kind, UserPrompt::Kind::Warning);
            EXPECT_EQ(prompt.shown[0].buttons, UserPrompt::Buttons::YesNoDefaultNo);
            // The question names the backup path in the platform's native separators.
            EXPECT_TRUE(prompt.shown[0].text.contains(QDir::toNativeSeparators(window->ProgramDataDirectory + QStringLiteral("Backups/KELM-"))))
                << prompt.shown[0].text.toStdString();
            EXPECT_EQ(prompt.Numbers(), yes ? QList<int>({11665, 11404}) : QList<int>{11665});
            // No sends no W command and leaves the unit unchanged; Yes writes and ends with 11404.
            EXPECT_EQ(Commands('W').isEmpty(), !yes);
            EXPECT_EQ(sim->Memory() == before, !yes);
            EXPECT_FALSE(window->DeviceLink().IsOpen());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
    }
}

TEST_F(DeviceWindow, AfterChangingCodesAReadShowsTheNewCodes)
{
    StartUnit(UnitMemory());
    WhenDialogShows([&](TfrmWriteRadioCodes &d) {
        NewCode(1)->setText(QStringLiteral("C0DE"));
        d.btnWriteToDeviceClick();
    });
    window->mnuComChangeDeviceRadioCodesClick();
    prompt.Clear();
    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>({11305}));
    // Row 1's new code C0DE comes back at bytes 4 and 5.
    EXPECT_EQ(window->Data().EditedImage[4], 0xC0);
    EXPECT_EQ(window->Data().EditedImage[5], 0xDE);
}

} // namespace

namespace {

// ---- --demo ----

TEST_F(DeviceWindow, TheDemoUnitCanBeReadWrittenAndGivenNewCodes)
{
    // The demo changes the default port for the whole process, so the previous value is restored
    // at the end.
    const QString before = KelmLink::DefaultPortName();
    DemoUnit demo;
    ASSERT_TRUE(demo.Start(Path("program/")));
    EXPECT_EQ(KelmLink::DefaultPortName(), demo.DevicePath()) << "every link of the process goes to the demo unit";
    EXPECT_FALSE(QFileInfo::exists(demo.DevicePath())) << "the demo unit is reached through the in-memory pipe, no device";
    // Clears the port name the fixture set up, leaving the demo path as the route the link uses.
    window->DeviceLink().SetPortName(QString());
    window->ShowSimulatedUnit(demo.DevicePath());
    // The status bar label names the demo unit's path.
    EXPECT_TRUE(Find<QLabel>("sbSimulatedUnit")->text().contains(demo.DevicePath()));

    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>({11305}));
    EXPECT_EQ(Find<QLineEdit>("edtSerialNumber")->text(), QStringLiteral("100001"));
    EXPECT_EQ(Find<QLineEdit>("edtProgramVersion")->text(), QStringLiteral("02.08-01"));

    prompt.Clear();
    Edit("edtInPassageDelay")->setText(QStringLiteral("55"));
    window->mnuComWriteToDeviceClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>({11404}));

    prompt.Clear();
    WhenDialogShows([&](TfrmWriteRadioCodes &d) {
        // The demo unit starts with the same first code, 1A01, as UnitMemory.
        EXPECT_EQ(d.OldCodes()[0], QStringLiteral("1A01"));
        NewCode(1)->setText(QStringLiteral("2B01"));
        d.btnWriteToDeviceClick();
    });
    window->mnuComChangeDeviceRadioCodesClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>({11404}));

    prompt.Clear();
    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>({11305}));
    // The read shows both the earlier write (55) and the new code 0x2B at byte 4.
    EXPECT_EQ(Edit("edtInPassageDelay")->text(), QStringLiteral("55"));
    EXPECT_EQ(window->Data().EditedImage[4], 0x2B);
    KelmLink::SetDefaultPortName(before);
}

TEST(DemoUnitMemory, IsAFactoryUnitWithAValidCrcBuiltFromTheShippedDefault)
{
    const QByteArray memory = DemoUnit::InitialMemory(TestSupport::BinPath(QString()));
    ImageBuffer image{};
    std::copy(memory.begin(), memory.end(), image.begin());
    EXPECT_TRUE(KelmData::CheckImageCrc(image));
    EXPECT_EQ(KelmData::ProgramVersionNumber(image), VersionEquipmentType);
    EXPECT_TRUE(KelmData::HasKelmProductType(image));
    EXPECT_TRUE(KelmData::ProductionDate(image).isValid());
    EXPECT_NE(KelmData::SerialNumber(image), 0u);
    // Codes take two bytes each, from the door-closed code through the technical code, and each
    // must render as non-empty text.
    for (int a = Addr::DoorClosedRadioCode; a <= Addr::TechnicalRadioCode; a += 2)
        EXPECT_FALSE(KelmData::RadioCodeToText(image[a], image[a + 1]).isEmpty()) << a;
    // Everything but the factory area, the codes and the CRC is the shipped default.
    const QByteArray shipped = TestSupport::ReadAll(TestSupport::BinPath(QStringLiteral("Default.b")));
    // mid(14, 210) covers bytes 14 through 223, which must equal the shipped default.
    EXPECT_EQ(memory.mid(14, 210), shipped.mid(14, 210));
}

} // namespace
