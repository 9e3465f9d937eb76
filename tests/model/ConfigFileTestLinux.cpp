// Configuration files and the POSIX file system: permission bits, and a write
// cut short by the file-size limit.
#include "ConfigFileFixture.h"
#include "TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace {

QByteArray ReadWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

// A name that is no regular file once links are followed (a named pipe, a
// device, a link to either) is never replaced nor opened for writing.
TEST_F(ConfigFileTest, SavingOverAnythingButARegularFileIsRefused)
{
    const QString fifo = Path("pipe.Kelm");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString link = Path("link.Kelm");
    ASSERT_TRUE(QFile::link(fifo, link));
    for (const QString &target : {fifo, link, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_TRUE(ConfigFile::IsSpecial(target));
        ImageBuffer image = Filled(0x11);
        QString reason;
        EXPECT_FALSE(ConfigFile::Save(image, target, &reason));
        EXPECT_EQ(reason, TextTable::Text(11620));
    }
    struct stat info{};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::lstat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_FALSE(ConfigFile::IsSpecial(Make("plain.Kelm", FileBytes(256))));
    EXPECT_FALSE(ConfigFile::IsSpecial(Path("missing.Kelm")));
}

// Backups are made by creating a new file: a name already taken, by an
// earlier backup or by another process at the same moment, is never written
// over; the next suffix is taken instead.
TEST_F(ConfigFileTest, NewFilesNeverReplaceOneAnotherEvenWhenMadeAtOnce)
{
    const QByteArray earlier = FileBytes(256);
    Make("KELM-1-20260101-120000.Kelm", earlier);
    QString path;
    QString reason;
    ASSERT_TRUE(ConfigFile::SaveNew(Filled(0x21), dir.path(), "KELM-1-20260101-120000", path, reason))
        << reason.toStdString();
    EXPECT_EQ(QFileInfo(path).fileName(), "KELM-1-20260101-120000-2.Kelm");
    EXPECT_EQ(Contents("KELM-1-20260101-120000.Kelm"), earlier);
    EXPECT_EQ(Contents("KELM-1-20260101-120000-2.Kelm"), QByteArray(256, char(0x21)));

    // Many writers of one name at once, in rounds: every one gets a file of its own.
    constexpr int Writers = 8;
    for (int round = 0; round < 10; ++round) {
        const QString stem = QStringLiteral("KELM-2-round%1").arg(round);
        std::vector<QString> paths(Writers);
        std::vector<std::thread> threads;
        std::atomic<bool> go{false};
        for (int i = 0; i < Writers; ++i) {
            threads.emplace_back([&, i] {
                while (!go)
                    std::this_thread::yield();
                QString why;
                ConfigFile::SaveNew(Filled(quint8(i)), dir.path(), stem, paths[i], why);
            });
        }
        go = true;
        for (std::thread &thread : threads)
            thread.join();
        QSet<QString> distinct;
        for (int i = 0; i < Writers; ++i) {
            distinct.insert(paths[i]);
            EXPECT_EQ(ReadWhole(paths[i]), QByteArray(256, char(i))) << paths[i].toStdString();
        }
        EXPECT_EQ(distinct.size(), Writers);
    }
}

} // namespace
