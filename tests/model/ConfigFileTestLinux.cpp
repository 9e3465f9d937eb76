// Configuration files and the POSIX file system: permission bits, and a write
// cut short by the file-size limit.
#include "ConfigFileFixture.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Replacing the file through a temporary one must not narrow who may read it.
TEST_F(ConfigFileTest, SavedFilesKeepOrdinaryPermissions)
{
    const mode_t previous = umask(022);
    ImageBuffer image{};
    const bool created = ConfigFile::Save(image, Path("new.Kelm"));
    const QString existing = Make("existing.Kelm", FileBytes(256));
    const auto chosen = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    QFile::setPermissions(existing, chosen);
    const bool replaced = ConfigFile::Save(image, existing);
    umask(previous);

    ASSERT_TRUE(created);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(QFileInfo(Path("new.Kelm")).permissions().testFlag(QFileDevice::ReadOther));
    EXPECT_TRUE(QFileInfo(Path("new.Kelm")).permissions().testFlag(QFileDevice::ReadGroup));
    const auto kept = QFileInfo(existing).permissions()
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
           | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
           | QFileDevice::ExeOther);
    EXPECT_EQ(kept, chosen);
}

// A write that fails part-way (the file-size limit stops it after 100 bytes,
// also for root) must leave the old file as it was, with no stray files.
TEST_F(ConfigFileTest, WriteFailingPartWayKeepsTheOldFile)
{
    const QByteArray old = FileBytes(2048);
    const QString target = Make("keep.Kelm", old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ImageBuffer image = Filled(0x77);
    const bool written = KelmData::WriteConfigFile(image, target, 2048);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(Contents("keep.Kelm"), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.Kelm"});
}

} // namespace
