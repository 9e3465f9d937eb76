// The summer-time regions of the shipped Values.i, checked against the system's
// time-zone database (package tzdata): for sixteen years from this year, the
// days FillDstBlock writes and the hour and minute of each rule must be the days
// and local times at which real zones change their clocks.
#include "CodeList.h"
#include "ConfigImage.h"
#include "DstRule.h"
#include "KelmIni.h"
#include "TestSupport.h"
#include "ValuesTestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <vector>

namespace {

// One clock change: the local date and time in force just before it, and its
// size in minutes (positive when the clock goes forward).
struct ClockChange
{
    QDate date;
    QTime time;
    int minutes = 0;
};

// What the unit gets for one region: sixteen years of start and stop changes.
struct RegionChanges
{
    std::vector<ClockChange> starts, stops;
};

RegionChanges ChangesOfRegion(const KelmIni &ini, const CodeList &regions, int row, int firstYear)
{
    ImageBuffer image{};
    FillDstBlock(image, ini, regions, row, firstYear);
    const QTime startTime(image[Addr::DstStartHour], image[Addr::DstStartMinute]);
    const QTime stopTime(image[Addr::DstStopHour], image[Addr::DstStopMinute]);
    const int minutes = image[Addr::DstAdjustMinutes];
    const auto dayAt = [&](int address, int year) {
        return QDate(year, 1, 1).addDays(image[address] * 256 + image[address + 1]);
    };
    RegionChanges changes;
    for (int i = 0; i < Addr::DstYearCount; ++i) {
        const int year = firstYear + i;
        changes.starts.push_back({dayAt(Addr::DstStartDays + 2 * i, year), startTime, minutes});
        changes.stops.push_back({dayAt(Addr::DstStopDays + 2 * i, year), stopTime, -minutes});
    }
    return changes;
}

const QString ZoneInfoFolder = QStringLiteral("/usr/share/zoneinfo/");

bool ZoneExists(const QString &id)
{
    return QFileInfo(ZoneInfoFolder + id).isFile();
}

// Every clock change of the zone from firstYear through the sixteenth year, in
// the zone's own local time, read from the system's zone files by zdump (Qt 6.4
// misreads some zones' rules after 2037, the Azores among them). A change of
// standard time alone counts too: the unit could not follow it either.
const std::vector<ClockChange> &ZoneChanges(const QString &id, int firstYear)
{
    static std::map<QString, std::vector<ClockChange>> cache;
    const auto cached = cache.find(id);
    if (cached != cache.end())
        return cached->second;

    QProcess zdump;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    zdump.setProcessEnvironment(environment);
    zdump.start(QStringLiteral("zdump"),
                {QStringLiteral("-v"), QStringLiteral("-c"),
                 QStringLiteral("%1,%2").arg(firstYear).arg(firstYear + Addr::DstYearCount), id});
    EXPECT_TRUE(zdump.waitForFinished(30000)) << "zdump " << id.toStdString();
    // "<zone>  Sun Mar 29 00:59:59 2026 UT = Sun Mar 29 01:59:59 2026 CET isdst=0 gmtoff=3600":
    // zdump gives each change as the second before it and the second it starts.
    static const QRegularExpression line(
        QStringLiteral(R"(= \w{3} (\w{3}) +(\d+) (\d\d):(\d\d):(\d\d) (\d+) \S+ isdst=\d gmtoff=(-?\d+)$)"));
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<ClockChange> changes;
    QDateTime previousLocal;
    int previousOffset = 0;
    for (const QString &text : QString::fromLatin1(zdump.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        const QDateTime local(QDate(m.captured(6).toInt(), int(months.indexOf(m.captured(1))) + 1,
                                    m.captured(2).toInt()),
                              QTime(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt()),
                              Qt::UTC);
        const int offset = m.captured(7).toInt();
        if (previousLocal.isValid() && offset != previousOffset) {
            const QDateTime before = previousLocal.addSecs(1);
            changes.push_back({before.date(), before.time(), (offset - previousOffset) / 60});
        }
        previousLocal = local;
        previousOffset = offset;
    }
    return cache[id] = changes;
}

std::vector<ClockChange> ZoneChangesIn(const QString &id, int firstYear, int year)
{
    std::vector<ClockChange> changes;
    for (const ClockChange &c : ZoneChanges(id, firstYear)) {
        if (c.date.year() == year)
            changes.push_back(c);
    }
    return changes;
}

QString Describe(const ClockChange &c)
{
    return QStringLiteral("%1 %2 (%3%4 min)")
        .arg(c.date.toString(Qt::ISODate), c.time.toString(QStringLiteral("HH:mm")),
             c.minutes > 0 ? QStringLiteral("+") : QString(), QString::number(c.minutes));
}

bool Same(const ClockChange &a, const ClockChange &b)
{
    return a.date == b.date && a.time == b.time && a.minutes == b.minutes;
}

// Empty when the zone changes its clock exactly as the region's tables say in
// every one of the sixteen years; otherwise the first difference.
QString Mismatch(const RegionChanges &region, const QString &zone, int firstYear)
{
    for (int i = 0; i < Addr::DstYearCount; ++i) {
        const int year = firstYear + i;
        const std::vector<ClockChange> zoneChanges = ZoneChangesIn(zone, firstYear, year);
        const ClockChange &start = region.starts[i];
        const ClockChange &stop = region.stops[i];
        const bool same = zoneChanges.size() == 2 && Same(zoneChanges[0], start) && Same(zoneChanges[1], stop);
        if (same)
            continue;
        QStringList actual;
        for (const ClockChange &c : zoneChanges)
            actual << Describe(c);
        return QStringLiteral("%1: the rule gives %2 and %3, the zone changes %4")
            .arg(QString::number(year), Describe(start), Describe(stop),
                 actual.isEmpty() ? QStringLiteral("never") : actual.join(QStringLiteral(" and ")));
    }
    return QString();
}


// The zones each region of the shipped file covers (the README lists them).
const std::map<int, std::vector<const char *>> ZonesOfRegion = {
    {1, {"Europe/Stockholm", "Europe/Oslo", "Europe/Copenhagen", "Europe/Berlin", "Europe/Paris",
         "Europe/Madrid", "Europe/Rome", "Europe/Warsaw", "Europe/Chisinau"}},
    {2, {"America/New_York", "America/Chicago", "America/Denver", "America/Los_Angeles",
         "America/Anchorage", "America/Halifax", "America/St_Johns", "America/Toronto"}},
    {3, {"Europe/Helsinki", "Europe/Tallinn", "Europe/Riga", "Europe/Vilnius", "Europe/Athens",
         "Europe/Bucharest", "Europe/Sofia", "Asia/Nicosia"}},
    {4, {"Europe/London", "Europe/Dublin", "Europe/Lisbon", "Atlantic/Canary", "Atlantic/Madeira",
         "Atlantic/Faroe"}},
    {5, {"Atlantic/Azores"}},
};

class SummerTimeZonesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZoneExists(QStringLiteral("Europe/Stockholm")))
            << "the system's time-zone database is missing (Debian package tzdata)";
        ini.SetPath(TestSupport::SourcePath(QStringLiteral("src/resources/Values.i")));
        ASSERT_GT(ini.FillList(list, QStringLiteral("DaylightSaving"), regions), 1);
    }

    QString nameOfRow(int row) const { return list.items.value(row); }

    KelmIni ini;
    RecordingList list;
    CodeList regions{ListLimit::DaylightSaving};
    const int firstYear = QDate::currentDate().year();
};

TEST_F(SummerTimeZonesTest, EveryRegionChangesWhenTheZonesItCoversDo)
{
    for (int row = 0; row < regions.Count(); ++row) {
        const int code = regions.CodeOfRow(row);
        const QString name = nameOfRow(row);
        DstRule rule;
        if (code == 0) {
            EXPECT_FALSE(ReadDstRule(ini, code, rule)) << name.toStdString();
            continue;
        }
        const auto zones = ZonesOfRegion.find(code);
        if (zones == ZonesOfRegion.end()) {
            ADD_FAILURE() << "region \"" << name.toStdString() << "\" (code " << code
                          << ") names no time zone it covers";
            continue;
        }
        const RegionChanges changes = ChangesOfRegion(ini, regions, row, firstYear);
        for (const char *id : zones->second) {
            ASSERT_TRUE(ZoneExists(QString::fromLatin1(id))) << id;
            const QString mismatch = Mismatch(changes, QString::fromLatin1(id), firstYear);
            EXPECT_TRUE(mismatch.isEmpty()) << "region \"" << name.toStdString() << "\" (code " << code
                                            << ") does not fit " << id << ": " << mismatch.toStdString();
        }
    }
    for (const auto &[code, zones] : ZonesOfRegion)
        EXPECT_GE(regions.RowOfCode(quint8(code)), 0) << "no region with code " << code << " for " << zones.front();
}

TEST_F(SummerTimeZonesTest, EveryEuropeanZoneWithSummerTimeHasARegion)
{
    QStringList ids;
    for (const QString &name : QDir(ZoneInfoFolder + QStringLiteral("Europe")).entryList(QDir::Files))
        ids << QStringLiteral("Europe/") + name;
    ids << QStringLiteral("Atlantic/Azores") << QStringLiteral("Atlantic/Madeira")
        << QStringLiteral("Atlantic/Canary") << QStringLiteral("Atlantic/Faroe")
        << QStringLiteral("Asia/Nicosia") << QStringLiteral("Asia/Famagusta")
        << QStringLiteral("Arctic/Longyearbyen");

    std::vector<RegionChanges> regionChanges;
    for (int row = 0; row < regions.Count(); ++row)
        regionChanges.push_back(ChangesOfRegion(ini, regions, row, firstYear));

    int zonesWithSummerTime = 0;
    for (const QString &id : ids) {
        ASSERT_TRUE(ZoneExists(id)) << id.toStdString();
        if (ZoneChanges(id, firstYear).empty())
            continue;
        ++zonesWithSummerTime;
        bool covered = false;
        for (int row = 0; row < regions.Count() && !covered; ++row)
            covered = regions.CodeOfRow(row) != 0 && Mismatch(regionChanges[row], id, firstYear).isEmpty();
        EXPECT_TRUE(covered) << id.toStdString() << " keeps summer time but no region fits it; against \""
                             << nameOfRow(1).toStdString()
                             << "\": " << Mismatch(regionChanges[1], id, firstYear).toStdString();
    }
    // Far more than the representative zones: the sweep really saw the database.
    EXPECT_GT(zonesWithSummerTime, 40);
}

// A technician picks a region by the name the list shows. Where a place's
// time zone or country points at another region than the one whose local
// change times fit it, the fitting region names the place, and no other does.
TEST_F(SummerTimeZonesTest, PlacesThatLookLikeAnotherRegionAreNamedInTheOneThatFits)
{
    struct Place { const char *zone; const char *name; };
    const Place places[] = {
        {"Europe/Chisinau", "Moldavien"}, // Eastern European time, Central European change times
        {"Atlantic/Faroe", "Färöarna"},   // Danish, Western European time
    };
    for (const Place &place : places) {
        SCOPED_TRACE(place.zone);
        ASSERT_TRUE(ZoneExists(QString::fromLatin1(place.zone)));
        int fitting = 0;
        for (int row = 0; row < regions.Count(); ++row) {
            const bool fits = regions.CodeOfRow(row) != 0
                && Mismatch(ChangesOfRegion(ini, regions, row, firstYear), QString::fromLatin1(place.zone), firstYear)
                       .isEmpty();
            fitting += fits;
            EXPECT_EQ(nameOfRow(row).contains(QString::fromUtf8(place.name)), fits)
                << "region \"" << nameOfRow(row).toStdString() << "\"";
        }
        EXPECT_EQ(fitting, 1);
    }
}

// The comparison itself finds a rule that is an hour or a week off.
TEST_F(SummerTimeZonesTest, ARuleThatIsOffIsFound)
{
    struct Case { const char *rule; const char *zone; bool fits; const char *what; };
    const Case cases[] = {
        {"5,1,3,2,0,5,1,10,3,0,60", "Europe/Stockholm", true, "Central European rule"},
        {"5,1,3,2,0,5,1,10,3,0,60", "Europe/Helsinki", false, "an hour early in Helsinki"},
        {"5,1,3,2,0,5,1,10,3,0,60", "Europe/London", false, "an hour late in London"},
        {"5,1,3,2,0,5,1,10,2,0,60", "Europe/Stockholm", false, "stops at 02:00 instead of 03:00"},
        {"5,1,3,2,0,5,1,10,3,0,30", "Europe/Stockholm", false, "half an hour instead of one"},
        {"4,1,3,2,0,5,1,10,3,0,60", "Europe/Stockholm", false, "fourth Sunday is a week early in some years"},
        {"1,1,4,2,0,5,1,10,2,0,60", "America/New_York", false, "the old American rule"},
        {"5,1,3,2,0,5,1,10,3,0,60", "Asia/Tokyo", false, "a zone without summer time"},
    };
    for (const Case &c : cases) {
        IniFixture f(QByteArray("[DaylightSaving]\n0=Ingen\n1=Prov\n1TZ=") + c.rule + "\n2=<END>\n");
        KelmIni probe;
        probe.SetPath(f.path);
        RecordingList probeList;
        CodeList probeRegions(ListLimit::DaylightSaving);
        ASSERT_EQ(probe.FillList(probeList, QStringLiteral("DaylightSaving"), probeRegions), 2);
        const RegionChanges changes = ChangesOfRegion(probe, probeRegions, 1, firstYear);
        EXPECT_EQ(Mismatch(changes, QString::fromLatin1(c.zone), firstYear).isEmpty(), c.fits) << c.what;
    }
}

} // namespace
