#include "CliTestSupport.h"

#include "KelmData.h"
#include "TestSupport.h"
#include "TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

// -q drops the lines that tell how the work goes, never what the technician
// must do: the note on restarting the unit's clock stays.
TEST_F(CliTest, QuietKeepsTheInstructionToRestartTheClock)
{
    StartUnit(UnitMemory());
    QByteArray file = ShippedDefault();
    SetByte(file, Addr::TimeScheduleEnabled, 1);
    SealCrc(file);
    const KelmRun run = Kelm(QStringList{QStringLiteral("write"), WriteFile(QStringLiteral("s.Kelm"), file),
                                         QStringLiteral("-q")}
                             + Port());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, TextTable::Text(11405) + QLatin1Char('\n'));
}

// What the common options promise holds for kelm sim too.
TEST_F(CliTest, SimTakesTheOptionsOfEveryCommand)
{
    SimProcess own;
    ASSERT_TRUE(own.Start({QStringLiteral("sim"), QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("-q"),
                           QStringLiteral("--values=") + TestSupport::BinPath(QStringLiteral("Values.i")),
                           QStringLiteral("--qev-version"), QStringLiteral("OWN 2")},
                          QStringLiteral("kelm")));
    const KelmRun run = Kelm({QStringLiteral("qev-version"), QStringLiteral("--port"), own.Port()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("OWN 2\n"));

    const KelmRun bad = Kelm({QStringLiteral("sim"), QStringLiteral("--lang"), QStringLiteral("fr")});
    EXPECT_EQ(bad.status, 2) << bad.err.toStdString();
    const KelmRun missing = Kelm({QStringLiteral("sim"), QStringLiteral("--values"), home.filePath(QStringLiteral("none.ini"))});
    EXPECT_EQ(missing.status, 3) << missing.err.toStdString();
}

TEST_F(CliTest, UsageLinesSpeakTheInterfaceLanguage)
{
    const KelmRun sv = Kelm({QStringLiteral("show")});
    EXPECT_EQ(sv.status, 2);
    EXPECT_TRUE(sv.err.contains(QStringLiteral("kelm show [flaggor] FILE"))) << sv.err.toStdString();
    const KelmRun en = Kelm({QStringLiteral("show"), QStringLiteral("--lang"), QStringLiteral("en")});
    EXPECT_TRUE(en.err.contains(QStringLiteral("kelm show [options] FILE"))) << en.err.toStdString();
}

// The window names a region code no row carries by its field, address and
// code when it opens the file; kelm write says the same and writes nothing.
TEST_F(CliTest, WriteNamesAnUnknownRegionCodeAsTheWindowDoes)
{
    StartUnit(UnitMemory());
    QByteArray file = ShippedDefault();
    SetByte(file, Addr::DaylightSavingRegion, 99);
    SealCrc(file);
    const KelmRun run = Kelm(QStringList{QStringLiteral("write"), WriteFile(QStringLiteral("r.Kelm"), file)} + Port());
    EXPECT_EQ(run.status, 4) << run.err.toStdString();
    const QString expected = TextTable::Format(11418, {TextTable::Text(11215), QString::number(Addr::DaylightSavingRegion),
                                                       QStringLiteral("99")});
    EXPECT_TRUE(run.err.contains(Marked(expected))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("' '"))) << run.err.toStdString();
    EXPECT_EQ(MemoryOut(), startMemory);
}

