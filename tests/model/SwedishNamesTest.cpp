// File and folder names with Swedish letters, as a technician named Åsa keeps
// a configuration called Dörr: saved, found in the folder, and read back.
#include "ConfigFile.h"
#include "KelmData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SwedishNames, AConfigurationInAUserFolderWithSwedishLetters)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Åsa"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Dörr.Kelm");

    ImageBuffer image;
    image.fill(0x5A);
    image[248] = 7;
    ASSERT_TRUE(ConfigFile::Save(image, path));
    const QByteArray saved(reinterpret_cast<const char *>(image.data()), 256); // a new file holds the short form
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("Dörr.Kelm") });
    EXPECT_EQ(KelmData::ConfigFileSize(path), 256u);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
}

} // namespace
