#include "ShippedFonts.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The font the Windows folder ships, taken from the build machine.
const QString DejaVuSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// The fonts added here would stand in for the window's in the other tests of
// this program: each test takes them away again.
class ShippedFonts : public ::testing::Test
{
protected:
    void TearDown() override { QFontDatabase::removeAllApplicationFonts(); }
};

TEST_F(ShippedFonts, TheFontsBesideTheProgramAreAddedAndOtherFilesPassedOver)
{
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("fonts")));
    const QString fonts = program.path() + QStringLiteral("/fonts/");
    ASSERT_TRUE(QFile::copy(DejaVuSans, fonts + QStringLiteral("DejaVuSans.ttf")));
    ASSERT_TRUE(TestSupport::WriteAll(fonts + QStringLiteral("Broken.ttf"), QByteArray("no font at all")));
    ASSERT_TRUE(TestSupport::WriteAll(fonts + QStringLiteral("README.txt"), QByteArray("DejaVu")));

    EXPECT_EQ(LoadShippedFonts(program.path()), QStringList{QStringLiteral("DejaVu Sans")});
}

TEST_F(ShippedFonts, AProgramWithoutFontsKeepsTheSystemsOwn)
{
    QTemporaryDir program;
    EXPECT_TRUE(LoadShippedFonts(program.path()).isEmpty());
}

} // namespace
