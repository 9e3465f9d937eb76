/*
 * Tests how a summer-time rule of eleven integers is parsed, read from the [DaylightSaving]
 * section of an INI file, turned into day numbers, written into the image's summer-time block and
 * described as text. RuleDayOfYear gives one-based day numbers for the chosen occurrence of a
 * weekday in a month. FillDstBlock stores those numbers less one, as big-endian words for sixteen
 * years from the given year. The words follow the adjustment, the start and stop times and a year
 * byte. FillDstBlock and DescribeDstRule take a row, which is a position in the CodeList that
 * KelmIni::FillList builds from the section, while ReadDstRule takes the key number itself.
 */
#include "DstRule.h"
#include "KelmIni.h"
#include "TestSupport.h"
#include "TextTable.h"
#include "ValuesTestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Order of the eleven values: start occurrence, weekday, month, hour and minute, then the same
// five for the stop, then the adjustment in minutes; occurrence 5 is the last and weekday 1 is
// Sunday.
const DstRule Europe{5, 1, 3, 2, 0, 5, 1, 10, 3, 0, 60};

TEST(RuleDayOfYear, FindsTheOccurrenceOfTheWeekday)
{
    // The expected value is the one-based day of the year, so 30 March 2025 is 31 + 28 + 30 = 89;
    // weekday runs 1 (Sunday) to 7 (Saturday), and 0 is returned for a weekday or month out of
    // range.
    struct Case { int year, occurrence, weekday, month, expected; const char *what; };
    const Case cases[] = {
        {2025, 5, 1, 3, 89, "last Sunday of March 2025 is 30 March"},
        {2025, 5, 1, 2, 54, "February 2025 has four Sundays: the 23rd"},
        {2024, 5, 1, 3, 91, "leap year: 31 March 2024"},
        {2025, 5, 1, 10, 299, "26 October 2025"},
        {2025, 1, 7, 3, 60, "the first is the wanted weekday: 1 March 2025, a Saturday"},
        {2025, 2, 1, 3, 68, "second Sunday of March 2025, 9 March"},
        {2025, 1, 1, 11, 306, "first Sunday of November 2025, 2 November"},
        {2024, 5, 5, 2, 60, "29 February 2024 is the fifth Thursday"},
        {2025, 4, 2, 12, 356, "fourth Monday of December 2025, 22 December"},
        {2025, 9, 1, 3, 61, "other occurrence values keep the first"},
        {2025, 1, 0, 3, 0, "weekday out of range"},
        {2025, 1, 8, 3, 0, "weekday out of range"},
        {2025, 1, 1, 13, 0, "month out of range"},
        {2025, 1, 1, 0, 0, "month out of range"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RuleDayOfYear(c.year, c.occurrence, c.weekday, c.month), c.expected) << c.what;
}

// Valid ranges are occurrence 1..5, weekday 1..7, month 1..12, hour 0..23, minute 0..59 and
// adjustment 0..255; each number must be followed directly by a comma.
TEST(ParseDstRule, AcceptsElevenIntegersInTheirRanges)
{
    struct Case { const char *text; bool ok; const char *what; };
    const Case cases[] = {
        {"5,1,3,2,0,5,1,10,3,0,60", true, "plain"},
        {" 5, +1, 3,2,0,5,1,10,3,0,60 trailing text", true, "blanks and signs before numbers, text after"},
        {"5,1,3,2,0,5,1,10,3,0,60,99", true, "a twelfth number is ignored"},
        {"5,1,3,2,0,5,1,10,3,0", false, "ten numbers"},
        {"5 ,1,3,2,0,5,1,10,3,0,60", false, "blank before a comma"},
        {"5;1;3;2;0;5;1;10;3;0;60", false, "other separators"},
        {"", false, "empty"},
        {"a,1,3,2,0,5,1,10,3,0,60", false, "not a number"},
        {"5,1,3,2,0,5,1,10,3,0,60                             ", false, "longer than 51 characters"},
        {"5,1,3,2,0,5,1,10,3,0,60                            ", true, "exactly 51 characters"},
        {"6,1,3,2,0,5,1,10,3,0,60", false, "start occurrence 6"},
        {"0,1,3,2,0,5,1,10,3,0,60", false, "start occurrence 0"},
        {"5,1,3,2,0,-1,1,10,3,0,60", false, "stop occurrence -1"},
        {"5,0,3,2,0,5,1,10,3,0,60", false, "start weekday 0"},
        {"5,1,3,2,0,5,8,10,3,0,60", false, "stop weekday 8"},
        {"5,1,13,2,0,5,1,10,3,0,60", false, "start month 13"},
        {"5,1,3,2,0,5,1,0,3,0,60", false, "stop month 0"},
        {"5,1,3,24,0,5,1,10,3,0,60", false, "start hour 24"},
        {"5,1,3,2,60,5,1,10,3,0,60", false, "start minute 60"},
        {"5,1,3,2,0,5,1,10,-1,0,60", false, "stop hour -1"},
        {"5,1,3,2,0,5,1,10,3,60,60", false, "stop minute 60"},
        {"5,1,3,2,0,5,1,10,3,0,256", false, "adjustment 256"},
        {"5,1,3,2,0,5,1,10,3,0,-60", false, "adjustment -60"},
        {"5,1,3,2,0,5,1,10,3,0,99999999999", false, "number beyond 32 bits"},
        {"1,7,12,23,59,1,7,1,0,0,255", true, "upper and lower limits"},
    };
    for (const Case &c : cases) {
        // Starts from all ones so that a failed parse is seen to reset the rule to DstRule()
        // rather than leave it as it was.
        DstRule rule{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(ParseDstRule(QString::fromLatin1(c.text), rule), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(rule, DstRule()) << c.what;
        }
    }
    DstRule rule;
    ASSERT_TRUE(ParseDstRule("5,1,3,2,0,5,1,10,3,0,60", rule));
    EXPECT_EQ(rule, Europe);
}

TEST(ReadDstRule, ReadsTheRegionsTzKey)
{
    // The key is the number followed by TZ in either case; key 3 has an empty value and key 4 has
    // no rule entry at all.
    IniFixture f("[DaylightSaving]\n0=Ingen\n1=Europa\n1tz=5,1,3,2,0,5,1,10,3,0,60\n12TZ=2,1,3,2,0,1,1,11,2,0,60\n"
                 "3=Tom\n3TZ=\n");
    KelmIni ini;
    ini.SetPath(f.path);
    DstRule rule;
    // The second argument is the key number, so 12 reaches 12TZ even though it is not the twelfth
    // entry.
    EXPECT_TRUE(ReadDstRule(ini, 1, rule));
    EXPECT_EQ(rule, Europe);
    EXPECT_TRUE(ReadDstRule(ini, 12, rule));
    EXPECT_EQ(rule.StopMonth, 11);
    EXPECT_FALSE(ReadDstRule(ini, 3, rule));
    EXPECT_FALSE(ReadDstRule(ini, 4, rule));
    // A failed read leaves the rule at its default value.
    EXPECT_EQ(rule, DstRule());
}

// A Values.ini with the regions the block tests pick by row.
class DstBlockTest : public ::testing::Test
{
protected:
    // Rows 2 to 5 each hold a rule that cannot be used, for the reasons listed in the test that
    // uses them; row 0 has a name but no rule.
    DstBlockTest()
        : file("[DaylightSaving]\n"
               "0=Ingen sommartid\n"
               "1=Europa\n1TZ=5,1,3,2,0,5,1,10,3,0,60\n"
               "2=Trasig\n2TZ=5,1,3\n"
               "3=Utanför\n3TZ=6,1,3,2,0,5,1,10,3,0,60\n"
               "4=Timme\n4TZ=5,1,3,24,0,5,1,10,3,0,60\n"
               "5=Saknas\n")
    {
        ini.SetPath(file.path);
        RecordingList list;
        // FillList takes the entries in section order, so here row n is key n.
        ini.FillList(list, "DaylightSaving", regions);
        // Bytes that FillDstBlock does not write keep 0xAA, so the tests can see where the block
        // ends.
        image.fill(0xAA);
    }

    IniFixture file;
    KelmIni ini;
    CodeList regions{ListLimit::DaylightSaving};
    ImageBuffer image{};
};

TEST_F(DstBlockTest, EuropeIn2025)
{
    // Start in 2025 is day 89 less one, 88 = 0x0058; stop, 26 October, is day 299 less one, 298 =
    // 0x012A. Bytes 106 to 111 hold the adjustment, start hour and minute, stop hour and minute,
    // and the year less 2000.
    FillDstBlock(image, ini, regions, 1, 2025);
    EXPECT_EQ(image[112], 0x00);
    EXPECT_EQ(image[113], 0x58);
    EXPECT_EQ(image[144], 0x01);
    EXPECT_EQ(image[145], 0x2A);
    EXPECT_EQ(image[106], 60);
    EXPECT_EQ(image[107], 2);
    EXPECT_EQ(image[108], 0);
    EXPECT_EQ(image[109], 3);
    EXPECT_EQ(image[110], 0);
    EXPECT_EQ(image[111], 25);
    // Each year by itself: 2028 is a leap year (26 March, 29 October).
    EXPECT_EQ(image[112 + 2 * 3] * 256 + image[113 + 2 * 3], 85);
    EXPECT_EQ(image[144 + 2 * 3] * 256 + image[145 + 2 * 3], 302);
    // 2040, the last year: 25 March, 28 October (leap year).
    EXPECT_EQ(image[142] * 256 + image[143], 84);
    EXPECT_EQ(image[174] * 256 + image[175], 301);
    // Byte 105 before the block and byte 176 after its last stop word stay untouched.
    EXPECT_EQ(image[105], 0xAA);
    EXPECT_EQ(image[176], 0xAA);
}

TEST_F(DstBlockTest, NoSummerTimeClearsTheBlock)
{
    // Row 0 and row -1 zero even the day tables, unlike the rows with an unusable rule in the next
    // test; only the year byte is still written.
    for (const int row : {0, -1}) {
        image.fill(0xAA);
        FillDstBlock(image, ini, regions, row, 2025);
        for (int a = 106; a <= 175; ++a) {
            if (a != 111) {
                EXPECT_EQ(image[a], 0) << "row " << row << " address " << a;
            }
        }
        EXPECT_EQ(image[111], 25) << row;
        EXPECT_EQ(image[105], 0xAA);
    }
}

TEST_F(DstBlockTest, RuleThatCannotBeUsedKeepsTheTablesAndClearsTheTimes)
{
    // Rows 2..5: too few numbers, occurrence 6, hour 24, no rule entry.
    for (const int row : {2, 3, 4, 5}) {
        image.fill(0xAA);
        FillDstBlock(image, ini, regions, row, 2030);
        // The times and adjustment are zeroed, the year byte is set, and the sixteen start and
        // sixteen stop words keep their old contents.
        for (int a = 106; a <= 110; ++a)
            EXPECT_EQ(image[a], 0) << "row " << row << " address " << a;
        EXPECT_EQ(image[111], 30) << row;
        for (int a = 112; a <= 175; ++a)
            EXPECT_EQ(image[a], 0xAA) << "row " << row << " address " << a;
    }
}

TEST_F(DstBlockTest, YearByteWrapsAsOneByte)
{
    FillDstBlock(image, ini, regions, 0, 2300);
    // 300 & 0xFF gives 44.
    EXPECT_EQ(image[111], (2300 - 2000) & 0xFF);
}

TEST_F(DstBlockTest, DescribesTheRuleInSwedish)
{
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    // Row 1 is the Europe rule; the ordinal 5 is written as the last occurrence.
    EXPECT_EQ(DescribeDstRule(ini, regions, 1, 2025, swedish),
              QString::fromUtf8("Sommartidsomställning:\n"
                                "Start datum/tid: Sista söndag i mars kl 02:00:00\n"
                                "Stopp datum/tid: Sista söndag i oktober kl 03:00:00\n"
                                "Justering: 60 minuter."));
    // Row 0 and the rows whose rule cannot be used all give the same table text, while row -1
    // gives an empty string.
    for (const int row : {0, 2, 3, 4, 5})
        EXPECT_EQ(DescribeDstRule(ini, regions, row, 2025, swedish), TextTable::Text(11518)) << row;
    EXPECT_EQ(DescribeDstRule(ini, regions, -1, 2025, swedish), QString());
}

// The rule's time is the unit's wall-clock time: it is shown as it is even
// where the PC's own zone skips that hour on that day.
TEST(DescribeDstRule, ShowsATimeThePcsZoneSkips)
{
    const TestSupport::PcTimeZone pc("Europe/London");
    IniFixture f("[DaylightSaving]\n4=Storbritannien\n4TZ=5,1,3,1,0,5,1,10,2,0,60\n");
    KelmIni ini;
    ini.SetPath(f.path);
    RecordingList list;
    CodeList regions(ListLimit::DaylightSaving);
    ini.FillList(list, "DaylightSaving", regions);
    // Row 0 is the only entry in this section, key 4.
    const QString text = DescribeDstRule(ini, regions, 0, 2025, QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Start datum/tid: Sista söndag i mars kl 01:00:00\n")))
        << text.toStdString();
}

TEST(DescribeDstRule, UsesTheOrdinalWordsAndTheLocalesNames)
{
    // Second Sunday of March at 02:00 to first Sunday of November at 02:30, with a 45-minute
    // adjustment.
    IniFixture f("[DaylightSaving]\n7=USA\n7TZ=2,1,3,2,0,1,1,11,2,30,45\n");
    KelmIni ini;
    ini.SetPath(f.path);
    RecordingList list;
    CodeList regions(ListLimit::DaylightSaving);
    ini.FillList(list, "DaylightSaving", regions);
    EXPECT_EQ(DescribeDstRule(ini, regions, 0, 2025, QLocale(QLocale::Swedish, QLocale::Sweden)),
              QString::fromUtf8("Sommartidsomställning:\n"
                                "Start datum/tid: Andra söndag i mars kl 02:00:00\n"
                                "Stopp datum/tid: Första söndag i november kl 02:30:00\n"
                                "Justering: 45 minuter."));
    const QString english = DescribeDstRule(ini, regions, 0, 2025, QLocale(QLocale::English, QLocale::UnitedStates));
    // The ordinal word stays Swedish while the weekday and month names come from the locale passed
    // in.
    EXPECT_TRUE(english.contains(QString::fromUtf8("Andra Sunday i March kl 02:00:00"))) << english.toStdString();
}

// Each rule starts at an hour that does not exist in the local time of its own
// region; the text still names it, whatever zone the PC is in.
TEST(DescribeDstRule, NamesTheRuleTimesInEveryTimeZoneOfThePc)
{
    IniFixture f("[DaylightSaving]\n1=Europa\n1TZ=5,1,3,2,0,5,1,10,3,0,60\n"
                 "2=USA\n2TZ=2,1,3,2,0,1,1,11,2,0,60\n");
    KelmIni ini;
    ini.SetPath(f.path);
    RecordingList list;
    CodeList regions(ListLimit::DaylightSaving);
    ini.FillList(list, "DaylightSaving", regions);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    struct Case { int row; int year; const char *start; const char *stop; };
    const Case cases[] = {
        {0, 2025, "Sista söndag i mars kl 02:00:00", "Sista söndag i oktober kl 03:00:00"},
        {0, 2026, "Sista söndag i mars kl 02:00:00", "Sista söndag i oktober kl 03:00:00"},
        {1, 2025, "Andra söndag i mars kl 02:00:00", "Första söndag i november kl 02:00:00"},
        {1, 2026, "Andra söndag i mars kl 02:00:00", "Första söndag i november kl 02:00:00"},
    };
    // Every case is run under each of three PC zones and must give the same text.
    for (const char *zone : {"UTC", "Europe/Stockholm", "America/New_York"}) {
        const TestSupport::PcTimeZone pc(zone);
        for (const Case &c : cases) {
            EXPECT_EQ(DescribeDstRule(ini, regions, c.row, c.year, swedish),
                      QString::fromUtf8("Sommartidsomställning:\nStart datum/tid: %1\nStopp datum/tid: %2\n"
                                        "Justering: 60 minuter.")
                          .arg(QString::fromUtf8(c.start), QString::fromUtf8(c.stop)))
                << zone << " row " << c.row << " " << c.year;
        }
    }
}

} // namespace
