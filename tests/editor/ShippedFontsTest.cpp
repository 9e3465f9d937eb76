#include "ShippedFonts.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The font the Windows folder ships, taken from the build machine.
const QString DejaVuSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

TEST(ShippedFonts, TheFontsBesideTheProgramAreAddedAndOtherFilesPassedOver)
{
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("fonts")));
    const QString fonts = program.path() + QStringLiteral("/fonts/");
    ASSERT_TRUE(QFile::copy(DejaVuSans, fonts + QStringLiteral("DejaVuSans.ttf")));
    ASSERT_TRUE(TestSupport::WriteAll(fonts + QStringLiteral("Broken.ttf"), QByteArray("no font at all")));
    ASSERT_TRUE(TestSupport::WriteAll(fonts + QStringLiteral("README.txt"), QByteArray("DejaVu")));

    EXPECT_EQ(LoadShippedFonts(program.path()), QStringList{QStringLiteral("DejaVu Sans")});
}

TEST(ShippedFonts, AProgramWithoutFontsKeepsTheSystemsOwn)
{
    QTemporaryDir program;
    EXPECT_TRUE(LoadShippedFonts(program.path()).isEmpty());
}

} // namespace
