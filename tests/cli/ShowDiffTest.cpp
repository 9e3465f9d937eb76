/*
 * Tests kelm's show, diff and dst commands mainly on image files built from ShippedDefault() or
 * UnitMemory(). Each test edits bytes with SetByte or SetWord, usually seals the CRC, writes the
 * file into the home and compares the output. By default the text output is in Swedish, one
 * "label: value" line per field. The --json listing holds a "fields" object whose entries carry
 * text, value, valid and label, read here through JsonOf, FieldOf and RefusedFields. A few tests
 * start a simulated unit to run a read. The time-zone test changes TZ for the kelm processes it
 * starts and restores it at the end.
 */
#include "CliTestSupport.h"
#include "KelmData.h"
#include "TestSupport.h"
#include "TextTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A parse failure is recorded with EXPECT, not ASSERT, so the test goes on with the empty object
// of a failed parse, and later lookups fail their own checks.
QJsonObject JsonOf(const KelmRun &run)
{
    // Filled in by fromJson; NoError means stdout was valid JSON.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return document.object();
}

QJsonObject FieldOf(const QJsonObject &listing, const char *name)
{
    // A missing field yields an empty object, whose lookups give an empty string, 0 or false, so a
    // wrong name fails the comparison instead of crashing.
    return listing.value(QStringLiteral("fields")).toObject().value(QLatin1String(name)).toObject();
}

// The fields the listing marks as refused.
QStringList RefusedFields(const QJsonObject &listing)
{
    QStringList names;
    // QJsonObject keeps its keys sorted, so the names come back in alphabetical order.
    const QJsonObject fields = listing.value(QStringLiteral("fields")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // An entry with no "valid" key counts as refused, because toBool() on a missing value
        // gives false.
        if (!it.value().toObject().value(QStringLiteral("valid")).toBool())
            names << it.key();
    }
    return names;
}

const QString Refused = QStringLiteral("  [ogiltigt värde]");

TEST_F(CliTest, ShowListsTheShippedDefaultAsTheWindowShowsIt)
{
    const KelmRun run = Kelm({QStringLiteral("show"), TestSupport::BinPath(QStringLiteral("Default.b"))});
    // The shipped default must pass without any message on stderr.
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // Each expected line has to be a whole line of output, not just a substring of one.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    for (const char *line : {
             "Larm när dörr stängs : Skicka larm: [x]",
             "Larm när ingång sluts : Skicka larm: [ ]",
             "Larm när dörr stängs : Larmtyp: Dörr stängd",
             "Larm när dörr öppnas : Larmtyp: Dörr öppen",
             "Inpassagetid (s): 30",
             "Automatisk återställning (s): 300",
             "Typ av larmmatta: Ingen",
             "Gränsvärde för lågt batteri (V): 3,3",
             "Tid för aktivering: 22:00",
             "Tid för avaktivering: 06:00",
             "Region för sommartid: Sverige, Norge, Danmark, Centraleuropa och Moldavien",
             "Kontrollsumma (CRC): 2D",
             "Produktionsdatum: 2024-05-14",
             "Programversion: 02.08-00",
             "Serienummer: 100001",
         })
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(Refused));
}

TEST_F(CliTest, ShowJsonHasStableKeysAndTheSameValues)
{
    // The same file as the text listing, so the JSON texts below must match the lines shown there.
    const KelmRun run = Kelm({QStringLiteral("show"), QStringLiteral("--json"), TestSupport::BinPath(QStringLiteral("Default.b"))});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject listing = JsonOf(run);
    EXPECT_TRUE(listing.value(QStringLiteral("valid")).toBool());
    EXPECT_TRUE(listing.value(QStringLiteral("crc")).toObject().value(QStringLiteral("matches")).toBool());
    struct Expected
    {
        const char *name;
        const char *text;
        int value;
    };
    for (const Expected &e : {
             // The stored value 33 shows as "3,3": tenths of a volt, written with a decimal comma.
             Expected{"BatteryLowLimit", "3,3", 33},
             Expected{"AutoResetTime", "300", 300},
             Expected{"DoorClosedAlarmType", "Dörr stängd", 5},
             Expected{"DaylightSavingRegion", "Sverige, Norge, Danmark, Centraleuropa och Moldavien", 1},
             Expected{"SerialNumber", "100001", 100001},
             Expected{"ProgramVersion", "02.08-00", 0x020800},
             Expected{"DoorClosedSendAlarm", "[x]", 1},
         }) {
        const QJsonObject field = FieldOf(listing, e.name);
        EXPECT_EQ(field.value(QStringLiteral("text")).toString(), QString::fromUtf8(e.text)) << e.name;
        EXPECT_EQ(field.value(QStringLiteral("value")).toInt(), e.value) << e.name;
        EXPECT_TRUE(field.value(QStringLiteral("valid")).toBool()) << e.name;
    }
    EXPECT_EQ(FieldOf(listing, "InPassageDelay").value(QStringLiteral("label")).toString(), TextTable::Text(11122));
    // The daylight-saving block always lists 16 years, even for the shipped default.
    EXPECT_EQ(listing.value(QStringLiteral("daylightSaving")).toObject().value(QStringLiteral("years")).toArray().size(), 16);
}

// Each value the window refuses, alone in an otherwise good file with a sealed
// CRC; a value at its limit is taken.
TEST_F(CliTest, ShowFlagsEveryValueTheWindowRefuses)
{
    struct Case
    {
        const char *field;
        int address;
        int value;
        bool word;
        bool refused;
    };
    // Most values come in pairs that bracket a limit: 240 is taken and 241 refused, 60 taken and
    // 61 refused, region 5 taken and 6 refused, minute 59 taken and 60 refused. The word flag
    // picks the two-byte setter.
    const Case cases[] = {
        {"InPassageDelay", Addr::InPassageDelay, 241, false, true},
        {"InPassageDelay", Addr::InPassageDelay, 240, false, false},
        {"AutoResetTime", Addr::AutoResetTime, 3601, true, true},
        {"MaxTimeOutsideDoor", Addr::MaxTimeOutsideDoor, 3600, true, false},
        {"BatteryLowLimit", Addr::BatteryLowLimit, 61, false, true},
        {"BatteryLowLimit", Addr::BatteryLowLimit, 60, false, false},
        {"DoorOpenedAlarmType", Addr::DoorOpenedAlarmType, 10, false, true},
        {"DoorMatSensorType", Addr::DoorMatSensorType, 5, false, true},
        {"DaylightSavingRegion", Addr::DaylightSavingRegion, 6, false, true},
        {"DaylightSavingRegion", Addr::DaylightSavingRegion, 5, false, false},
        // The window's change check refuses an hour of 99 as it shows it.
        {"ActivationHour", Addr::ActivationHour, 99, false, true},
        {"InactivationMinute", Addr::InactivationMinute, 60, false, true},
        {"InactivationMinute", Addr::InactivationMinute, 59, false, false},
    };
    for (const Case &c : cases) {
        QByteArray memory = ShippedDefault();
        if (c.word)
            SetWord(memory, c.address, c.value);
        else
            SetByte(memory, c.address, c.value);
        // Sealing leaves the field as the file's only fault, because a stale CRC alone also ends
        // with status 4 (see the next test).
        SealCrc(memory);
        const QString file = WriteFile(QStringLiteral("case.Kelm"), memory);
        const QString what = QStringLiteral("%1 = %2").arg(QLatin1String(c.field)).arg(c.value);

        const KelmRun json = Kelm({QStringLiteral("show"), QStringLiteral("--json"), file});
        const QJsonObject listing = JsonOf(json);
        // Exactly the edited field is refused, or none at all for a value at its limit.
        EXPECT_EQ(RefusedFields(listing), c.refused ? QStringList{QLatin1String(c.field)} : QStringList())
            << what.toStdString();
        // Status 4 is the result for a refused value, in JSON and in text output alike.
        EXPECT_EQ(json.status, c.refused ? 4 : 0) << what.toStdString();

        const KelmRun text = Kelm({QStringLiteral("show"), file});
        EXPECT_EQ(text.status, c.refused ? 4 : 0) << what.toStdString();
        // The text listing marks just the one line.
        EXPECT_EQ(text.out.count(Refused), c.refused ? 1 : 0) << what.toStdString() << text.out.toStdString();
        // The window's own message names the field and the byte.
        if (c.refused) {
            // The label is taken from the JSON listing, so the check holds whatever language the
            // label is in.
            const QString label = FieldOf(listing, c.field).value(QStringLiteral("label")).toString();
            EXPECT_TRUE(text.err.contains(QStringLiteral("'%1'").arg(label))) << text.err.toStdString();
            // Only the first 20 characters of the message's first line are matched.
            EXPECT_TRUE(text.err.contains(TextTable::Text(11418).section(u'\n', 0, 0).left(20)));
        }
    }
}

TEST_F(CliTest, ShowReportsACrcThatDoesNotMatch)
{
    QByteArray memory = ShippedDefault();
    SetByte(memory, Addr::InPassageDelay, 45); // changed without sealing
    const QString file = WriteFile(QStringLiteral("stale.Kelm"), memory);

    const KelmRun text = Kelm({QStringLiteral("show"), file});
    EXPECT_EQ(text.status, 4);
    EXPECT_TRUE(text.out.contains(QStringLiteral("Kontrollsumma (CRC): 2D") + Refused)) << text.out.toStdString();
    // Two uppercase hex digits, zero-padded; a computed CRC of 0x7 prints as "07".
    const QString computed = QStringLiteral("%1").arg(KelmData::ImageCrc(ToImage(memory)), 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_TRUE(text.err.contains(TextTable::Format(11654, {QStringLiteral("2D"), computed}))) << text.err.toStdString();

    const QJsonObject listing = JsonOf(Kelm({QStringLiteral("show"), QStringLiteral("--json"), file}));
    const QJsonObject crc = listing.value(QStringLiteral("crc")).toObject();
    EXPECT_FALSE(crc.value(QStringLiteral("matches")).toBool());
    EXPECT_EQ(crc.value(QStringLiteral("stored")).toInt(), 0x2D);
    EXPECT_FALSE(listing.value(QStringLiteral("valid")).toBool());
    // A stale CRC makes the whole listing invalid without marking any single field as refused.
    EXPECT_TRUE(RefusedFields(listing).isEmpty());
}

TEST_F(CliTest, ShowDecodesTheDaylightSavingBlockAsDates)
{
    QByteArray memory = ShippedDefault();
    // Summer time 2026 from day index 87 (29 March) 02:00 to 297 (25 October)
    // 03:00; the later years keep day index 0, which is 1 January.
    SetByte(memory, Addr::DstFirstYear, 26);
    // The start and stop hours apply to every year, so 2027, whose day indices are 0, runs from 1
    // January 02:00 to 03:00.
    SetByte(memory, Addr::DstStartHour, 2);
    SetByte(memory, Addr::DstStopHour, 3);
    SetByte(memory, Addr::DstAdjustMinutes, 60);
    SetWord(memory, Addr::DstStartDays, 87);
    SetWord(memory, Addr::DstStopDays, 297);
    SealCrc(memory);
    const QString file = WriteFile(QStringLiteral("dst.Kelm"), memory);

    const KelmRun run = Kelm({QStringLiteral("show"), file});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Sommartid 2026: 2026-03-29 02:00 - 2026-10-25 03:00\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Sommartid 2027: 2027-01-01 02:00 - 2027-01-01 03:00\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Justering för sommartid (minuter): 60\n")));

    const QJsonArray years = JsonOf(Kelm({QStringLiteral("show"), QStringLiteral("--json"), file}))
                                 .value(QStringLiteral("daylightSaving")).toObject().value(QStringLiteral("years")).toArray();
    ASSERT_EQ(years.size(), 16);
    // JSON gives the same times in ISO form, with a 'T' between date and time.
    EXPECT_EQ(years[0].toObject().value(QStringLiteral("start")).toString(), QStringLiteral("2026-03-29T02:00"));
    EXPECT_EQ(years[0].toObject().value(QStringLiteral("stop")).toString(), QStringLiteral("2026-10-25T03:00"));
    EXPECT_EQ(years[1].toObject().value(QStringLiteral("start")).toString(), QStringLiteral("2027-01-01T02:00"));

    // Without an adjustment the block holds no summer time at all.
    SetByte(memory, Addr::DstAdjustMinutes, 0);
    // Sealed again after the change, so the missing summer-time lines can come only from the zero
    // adjustment.
    SealCrc(memory);
    const KelmRun none = Kelm({QStringLiteral("show"), WriteFile(QStringLiteral("none.Kelm"), memory)});
    EXPECT_FALSE(none.out.contains(QStringLiteral("Sommartid 20"))) << none.out.toStdString();
}

// The clock as the window shows it: "---" for a file, the unit's own clock
// after a read, and that only while the time schedule runs it.
TEST_F(CliTest, TheUnitsClockIsShownOnlyWhereTheWindowShowsIt)
{
    QByteArray memory = UnitMemory();
    // 2026, day index 40 (10 February), 13:05.
    SetByte(memory, Addr::TimeScheduleEnabled, 1);
    SetByte(memory, Addr::ClockYear, 26);
    SetWord(memory, Addr::ClockDayOfYear, 40);
    SetByte(memory, Addr::ClockHour, 13);
    SetByte(memory, Addr::ClockMinute, 5);
    SealCrc(memory);
    const QString clockLabel = TextTable::Text(11216) + QStringLiteral(": ");

    const KelmRun file = Kelm({QStringLiteral("show"), WriteFile(QStringLiteral("stamped.Kelm"), memory)});
    // A file shows dashes for the clock even though its clock bytes are set.
    EXPECT_TRUE(file.out.contains(clockLabel + QStringLiteral("---\n"))) << file.out.toStdString();

    StartUnit(memory);
    // After a read, the clock line shows the unit's clock bytes decoded: day index 40 of 2026 at
    // 13:05.
    const KelmRun read = Kelm(QStringList{QStringLiteral("read")} + Port());
    EXPECT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.contains(clockLabel + QStringLiteral("2026-02-10 13:05\n"))) << read.out.toStdString();
}

TEST_F(CliTest, AStoppedOrImpossibleUnitClockShowsDashes)
{
    struct Case
    {
        const char *what;
        int schedule;
        int day;
        int hour;
    };
    // Day index 365 is impossible because 2026 has 365 days, indexed 0 to 364. Hour 24 lies past 0
    // to 23. With the schedule off the clock is not running. All three must show dashes.
    const Case cases[] = {
        {"time schedule off", 0, 40, 13},
        {"day 365 of 2026", 1, 365, 13},
        {"hour 24", 1, 40, 24},
    };
    const QString clockLabel = TextTable::Text(11216) + QStringLiteral(": ");
    for (const Case &c : cases) {
        QByteArray memory = UnitMemory();
        SetByte(memory, Addr::TimeScheduleEnabled, c.schedule);
        SetByte(memory, Addr::ClockYear, 26);
        SetWord(memory, Addr::ClockDayOfYear, c.day);
        SetByte(memory, Addr::ClockHour, c.hour);
        SealCrc(memory);
        SimProcess unit;
        // Each case runs on its own simulator without a memory-out file, since only the read's
        // output is checked.
        ASSERT_TRUE(unit.Start({QStringLiteral("--image"), WriteFile(QStringLiteral("unit.bin"), memory)}));
        const KelmRun read = Kelm({QStringLiteral("read"), QStringLiteral("--port"), unit.Port()});
        EXPECT_TRUE(read.out.contains(clockLabel + QStringLiteral("---\n"))) << c.what << read.out.toStdString();
    }
}

TEST_F(CliTest, ShowSpeaksEnglishWithLangEn)
{
    const KelmRun run = Kelm({QStringLiteral("show"), QStringLiteral("--lang"), QStringLiteral("en"),
                              TestSupport::BinPath(QStringLiteral("Default.b"))});
    EXPECT_EQ(run.status, 0);
    // Reads the English label from the table and then switches back to Swedish, so later texts in
    // this process are Swedish again.
    TextTable::SetLanguage(QStringLiteral("en"));
    const QString label = TextTable::Text(11164);
    TextTable::SetLanguage(QStringLiteral("sv"));
    EXPECT_TRUE(run.out.contains(label + QStringLiteral(": 3,3"))) << run.out.toStdString();
}

TEST_F(CliTest, DiffListsOnlyTheFieldsThatDiffer)
{
    const QByteArray original = ShippedDefault();
    QByteArray changed = original;
    SetByte(changed, Addr::InPassageDelay, 45);
    SetByte(changed, Addr::DaylightSavingRegion, 2);
    SetByte(changed, Addr::BatteryLowLimit, 35);
    SealCrc(changed);
    const QString a = WriteFile(QStringLiteral("a.Kelm"), original);
    const QString b = WriteFile(QStringLiteral("b.Kelm"), changed);

    const KelmRun run = Kelm({QStringLiteral("diff"), a, b});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    // The CRC line is part of the diff because sealing changed the CRC byte.
    const QString crc = KelmData::ByteToHexText(quint8(changed[Addr::Crc]));
    // The diff shows only the changed fields, as "label: old -> new" in listing order, and status
    // 1.
    EXPECT_EQ(run.out.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("Inpassagetid (s): 30 -> 45"),
                           QStringLiteral("Gränsvärde för lågt batteri (V): 3,3 -> 3,5"),
                           QStringLiteral("Region för sommartid: Sverige, Norge, Danmark, Centraleuropa och Moldavien -> USA och Kanada"),
                           QStringLiteral("Kontrollsumma (CRC): 2D -> ") + crc}));

    const KelmRun same = Kelm({QStringLiteral("diff"), a, a});
    // Identical files give status 0 and no output.
    EXPECT_EQ(same.status, 0);
    EXPECT_TRUE(same.out.isEmpty());
}

TEST_F(CliTest, DiffSeesAFlagByteTheWindowShowsTheSame)
{
    // 2 and 0 both show an unchecked box, but the files are not the same.
    const QByteArray original = ShippedDefault();
    QByteArray changed = original;
    // Not sealed, so the stored CRC byte stays the same; the diff has no CRC line and compares
    // stored bytes only.
    SetByte(changed, Addr::IgnorePowerSwitch, 2);
    const KelmRun run = Kelm({QStringLiteral("diff"), WriteFile(QStringLiteral("a.Kelm"), original),
                              WriteFile(QStringLiteral("b.Kelm"), changed)});
    EXPECT_EQ(run.status, 1);
    // Both sides print the same way, yet the line is still listed and the status is 1.
    EXPECT_EQ(run.out, QStringLiteral("Ignorera strömbrytare: [ ] -> [ ]\n"));
}

TEST_F(CliTest, ValueListsComeFromTheValuesOption)
{
    // The door-closed alarm type of the shipped default is 5, so it shows as this file's "Beta".
    const QString values = WriteFile(QStringLiteral("values.ini"),
                                     "[AlarmType]\n0=Alfa\n5=Beta\n6=<END>\n[DoorMatSensorType]\n0=Ingen\n"
                                     "[DaylightSaving]\n0=Ingen\n");
    const KelmRun run = Kelm({QStringLiteral("show"), QStringLiteral("--values"), values,
                              TestSupport::BinPath(QStringLiteral("Default.b"))});
    EXPECT_TRUE(run.out.contains(QStringLiteral("Larm när dörr stängs : Larmtyp: Beta\n"))) << run.out.toStdString();
    // Europe is no row of these lists: the window refuses the region.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Region för sommartid: 1") + Refused));
    // The refused region makes the whole show end with status 4.
    EXPECT_EQ(run.status, 4);
}

TEST_F(CliTest, DstListsRegionsAndARegionsSixteenYears)
{
    const KelmRun regions = Kelm({QStringLiteral("dst")});
    EXPECT_EQ(regions.status, 0);
    // With no region, dst lists each region as its number, a tab and its name.
    EXPECT_EQ(regions.out, QString::fromUtf8("0\tIngen sommartid\n"
                                             "1\tSverige, Norge, Danmark, Centraleuropa och Moldavien\n"
                                             "2\tUSA och Kanada\n"
                                             "3\tFinland, Baltikum, Grekland och Östeuropa (EET)\n"
                                             "4\tStorbritannien, Irland, Portugal och Färöarna (WET)\n"
                                             "5\tAzorerna\n"));

    // A region can be given by number or by name, and the name matches regardless of case.
    for (const QString &region : {QStringLiteral("2"), QStringLiteral("usa och kanada")}) {
        const KelmRun run = Kelm({QStringLiteral("dst"), region, QStringLiteral("--year"), QStringLiteral("2026")});
        EXPECT_EQ(run.status, 0);
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        EXPECT_TRUE(lines.contains(QStringLiteral("2026: 2026-03-08 02:00 - 2026-11-01 02:00"))) << run.out.toStdString();
        // --year 2026 lists sixteen years, 2026 to 2041, so 2041 is the last line.
        EXPECT_TRUE(lines.contains(QStringLiteral("2041: 2041-03-10 02:00 - 2041-11-03 02:00"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("Justering: 60 minuter.")));
    }
    const KelmRun none = Kelm({QStringLiteral("dst"), QStringLiteral("0")});
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.out.contains(TextTable::Text(11518)));
    // Region 0 has no date ranges, only its own text.
    EXPECT_FALSE(none.out.contains(QStringLiteral(" - ")));
}

// The description names the rule's own times even where the start hour does
// not exist in the PC's local time.
TEST_F(CliTest, DstDescribesTheRuleInEveryTimeZoneOfThePc)
{
    struct Case { const char *region; const char *start; const char *stop; };
    const Case cases[] = {
        {"1", "Sista söndag i mars kl 02:00:00", "Sista söndag i oktober kl 03:00:00"},
        {"2", "Andra söndag i mars kl 02:00:00", "Första söndag i november kl 02:00:00"},
    };
    // Saved so the PC's own zone can be put back; a null value means TZ was unset.
    const QByteArray pcZone = qgetenv("TZ");
    for (const char *zone : {"UTC", "Europe/Stockholm", "America/New_York"}) {
        // Each kelm process started after this inherits the zone.
        qputenv("TZ", zone); // the environment kelm runs in
        for (const Case &c : cases) {
            const KelmRun run = Kelm({QStringLiteral("dst"), QLatin1String(c.region), QStringLiteral("--year"),
                                      QStringLiteral("2026")});
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(run.out.contains(QStringLiteral("Start datum/tid: ") + QString::fromUtf8(c.start) + u'\n')
                        && run.out.contains(QStringLiteral("Stopp datum/tid: ") + QString::fromUtf8(c.stop) + u'\n'))
                << zone << "\n" << run.out.toStdString();
        }
    }
    // The unset case is restored with qunsetenv, because setting TZ to an empty value is not the
    // same as leaving it unset.
    if (pcZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", pcZone);
}

} // namespace
