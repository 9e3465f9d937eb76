/*
 * Tests the TfrmAbout box. The fixture points it at an empty temporary program folder and a port
 * that does not exist, and Open shows and hides it as the Help menu does. The tests check the info
 * lines built from About.ini in the program folder, the QEV version line fetched from a simulator
 * each time the box opens, and the box's fixed texts, sizes and picture.
 */
#include "About.h"
#include "DialogTestSupport.h"
#include "TestLine.h"
#include "SimServer.h"
#include "TextTable.h"
#include "Version.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A path that never exists, so the QEV link fails to open and the version line stays empty.
const QString NoPort = QStringLiteral("/dev/kelm-test-no-such-port");

class AboutBox : public ::testing::Test
{
protected:
    AboutBox()
    {
        // Every test starts from an empty program folder, so there is no About.ini until
        // WriteAboutIni writes one.
        about.SetProgramFolder(folder.path());
        about.Qev().SetPortName(NoPort);
    }

    void WriteAboutIni(const QByteArray &contents)
    {
        // The QFile closes when it goes out of scope, so the contents are on disk before Open
        // reads them.
        QFile file(folder.filePath("About.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Opens the box as the Help menu does and closes it again.
    void Open()
    {
        about.show();
        about.hide();
    }

    // The lines after the program's name and version line.
    QStringList MakerLines() const { return about.InfoLines().mid(2); }

    // Declared before the box, so the folder exists when the box is built and outlives it.
    QTemporaryDir folder;
    TfrmAbout about;
};

TEST_F(AboutBox, ShowsNameVersionAndDefaultsWithoutAboutIni)
{
    Open();
    // The name, the version line, the default maker line and two empty lines, which later cases
    // show are the web and mail entries.
    const QStringList expected = {
        "KELM Programmer",
        "Version: 1.3.0.173 " + QString::fromUtf8(KelmVersion::Comments),
        "VORN Electronics AB",
        "",
        "",
    };
    EXPECT_EQ(about.InfoLines(), expected);
    EXPECT_EQ(about.findChild<QPlainTextEdit *>("mmoInfo")->toPlainText(), expected.join('\n'));
    EXPECT_EQ(about.QevVersionText(), "");
    EXPECT_FALSE(about.Qev().IsOpen());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Om KELM konfigurering"));
    EXPECT_EQ(about.findChild<QPushButton *>("btnOK")->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(about.findChild<QPushButton *>("btnOK")->isDefault());
}

// The version line is the version and a few words, on one line of the box;
// without a QEV the box opens at once, with no reply awaited on a link that
// never opened.
TEST_F(AboutBox, VersionLineFitsOneLineAndNoQevCostsNoWait)
{
    // Two openings must together take under 200 ms, which rules out waiting for a reply on the
    // unopened link.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 2; ++i)
        Open();
    EXPECT_LT(clock.elapsed(), 200) << "each opening waited for a reply";
    auto *memo = about.findChild<QPlainTextEdit *>("mmoInfo");
    const QString versionLine = about.InfoLines().value(1);
    EXPECT_TRUE(versionLine.startsWith("Version: 1.3.0.173 "));
    // The version line fits when its pixel width is less than the text area's viewport width.
    EXPECT_LT(memo->fontMetrics().horizontalAdvance(versionLine), memo->viewport()->width());
    EXPECT_EQ(about.QevVersionText(), "");
}

TEST_F(AboutBox, MakerLinesFollowAboutIni)
{
    struct Case
    {
        const char *name;
        QByteArray ini;
        QStringList lines;
    };
    // A positive count gives a blank line and that many lines, with missing keys left empty, then
    // web and mail. Zero, no count, a non-number, another section or an empty file give the
    // default maker line instead. A negative count gives only the blank line. Names match in any
    // letter case.
    const Case cases[] = {
        {"two lines with web and mail",
         "[AboutInfo]\nLines=2\nLine1=VORN Electronics AB\nLine2=Box 1\nWWW=www.example.se\nMAIL=info@example.se\n",
         {"", "VORN Electronics AB", "Box 1", "www.example.se", "info@example.se"}},
        {"more lines than keys", "[AboutInfo]\nLines=3\nLine1=Only\n", {"", "Only", "", "", "", ""}},
        {"zero lines", "[AboutInfo]\nLines=0\nLine1=Unused\nWWW=www.example.se\n",
         {"VORN Electronics AB", "www.example.se", ""}},
        {"negative count", "[AboutInfo]\nLines=-1\nLine1=Unused\nMAIL=a@b.se\n", {"", "", "a@b.se"}},
        {"no count", "[AboutInfo]\nLine1=Unused\nMAIL=a@b.se\n", {"VORN Electronics AB", "", "a@b.se"}},
        {"count not a number", "[AboutInfo]\nLines=two\nLine1=Unused\n", {"VORN Electronics AB", "", ""}},
        {"names in other letter case", "[ABOUTINFO]\nlines=1\nLINE1=Upper\nwww=w\nMail=m\n", {"", "Upper", "w", "m"}},
        {"other section only", "[Other]\nLines=1\nLine1=Elsewhere\n", {"VORN Electronics AB", "", ""}},
        {"empty file", "", {"VORN Electronics AB", "", ""}},
    };
    for (const Case &c : cases) {
        WriteAboutIni(c.ini);
        Open();
        EXPECT_EQ(MakerLines(), c.lines) << c.name;
        EXPECT_EQ(about.InfoLines().first(), "KELM Programmer") << c.name;
    }
}

TEST_F(AboutBox, HugeLineCountStopsAtTheLimit)
{
    // A count of two billion must be capped rather than producing that many lines.
    WriteAboutIni("[AboutInfo]\nLines=2000000000\nLine1=First\nWWW=w\nMAIL=m\n");
    Open();
    const QStringList lines = MakerLines();
    // One blank line, at most MaxMakerLines maker lines, then web and mail.
    ASSERT_EQ(lines.size(), 1 + TfrmAbout::MaxMakerLines + 2);
    EXPECT_EQ(lines[1], "First");
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({"w", "m"}));
}

TEST_F(AboutBox, ShippedSampleIsReadFromTheProgramFolder)
{
    // KELM_SOURCE_DIR is the source tree's path, where the shipped About.ini sample lives.
    about.SetProgramFolder(QStringLiteral(KELM_SOURCE_DIR "/src/resources"));
    Open();
    ASSERT_GE(MakerLines().size(), 3);
    EXPECT_EQ(MakerLines().first(), "");
    EXPECT_EQ(MakerLines()[1], "VORN Electronics AB");
}

TEST_F(AboutBox, QevVersionIsAskedEachTimeTheBoxOpens)
{
    SimOptions options;
    options.qevVersion = "QEV 2.04 AB";
    auto sim = std::make_unique<SimServer>(options, NewSimLine());
    ASSERT_TRUE(sim->Open());
    sim->Start();
    about.Qev().SetPortName(sim->DevicePath());

    Open();
    EXPECT_EQ(about.QevVersionText(), "QEV info: QEV 2.04 AB");
    EXPECT_FALSE(about.Qev().IsOpen());
    EXPECT_EQ(about.InfoLines().size(), 5) << "the QEV line is not part of the text";
    Open();
    EXPECT_EQ(about.QevVersionText(), "QEV info: QEV 2.04 AB");
    // The simulator saw one "v" command per opening, so the version is not cached between
    // openings.
    EXPECT_EQ(sim->Commands().count("v"), 2);

    // Unplugged between two openings: the line is emptied, no message. The
    // freed pseudo-terminal's name may go to a simulator of a test running
    // beside this one, so the vanished port is one that never comes back.
    sim.reset();
    // A fresh temporary directory gives a path that no other test's simulator can take.
    const QTemporaryDir gone;
    about.Qev().SetPortName(gone.filePath(QStringLiteral("ttyUSB-unplugged")));
    Open();
    EXPECT_EQ(about.QevVersionText(), "");
    EXPECT_FALSE(about.Qev().IsOpen());
}

TEST_F(AboutBox, QevWithoutUnitStillGivesItsVersion)
{
    SimOptions options;
    // With no unit behind the QEV, the QEV still answers with its own version.
    options.unit = false;
    SimServer sim(options, NewSimLine());
    ASSERT_TRUE(sim.Open());
    sim.Start();
    about.Qev().SetPortName(sim.DevicePath());
    Open();
    EXPECT_EQ(about.QevVersionText(), "QEV info: QEV-SIM 1.0");
}

TEST_F(AboutBox, PictureIsBuiltIn)
{
    const auto *picture = about.findChild<QLabel *>("ProgramIcon");
    ASSERT_NE(picture, nullptr);
    // Both the picture and the box have fixed sizes in pixels.
    EXPECT_EQ(picture->size(), QSize(97, 153));
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(about.size(), QSize(418, 250));
}

} // namespace
