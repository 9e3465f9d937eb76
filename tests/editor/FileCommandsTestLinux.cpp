// File commands against what only a POSIX system makes: permission bits that
// stop the user (run as "nobody" when the suite runs as root) and a named pipe.
#include "FileCommandsFixture.h"

#include "ConfigFile.h"
#include "Unprivileged.h"

#include <QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

namespace FileCommandsTests {

TEST_F(FileCommands, OpenRefusesAFileItCannotRead)
{
    if (Unprivileged::RerunCurrentTest())
        return;
    const QString path = Path("work/Locked.Kelm");
    ASSERT_TRUE(WriteImage(path, Image(0x99)));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    prompt.fileNames.enqueue(path);
    window->mnuFileOpenClick();
    // An unreadable file has no size either, so the length check refuses it.
    EXPECT_EQ(prompt.Numbers(), QList<int>{11439});
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
}

// A shared folder where the user may rewrite his files but create none.
TEST_F(FileCommands, SavingInAFolderThatTakesNoNewFilesRewritesTheFileInPlace)
{
    if (Unprivileged::RerunCurrentTest())
        return;
    const QString folder = Path("work/shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString opened = folder + QStringLiteral("/Dörr5.Kelm");
    OpenFile(opened, 0x55, BufferSize);
    const QString locked = folder + QStringLiteral("/Locked.Kelm");
    ASSERT_TRUE(WriteImage(locked, Image(0x56)));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    window->findChild<QLineEdit *>("edtInPassageDelay")->setText(QStringLiteral("42"));

    window->mnuFileSaveClick();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(window->StatusText(), TextTable::Text(11415));
    const QByteArray saved = TestSupport::ReadAll(opened);
    ASSERT_EQ(saved.size(), BufferSize) << "the length of the file is kept";
    EXPECT_EQ(quint8(saved[Addr::InPassageDelay]), 42);
    EXPECT_EQ(saved.mid(ImageSize), QByteArray(BufferSize - ImageSize, '\xFF'));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("Dörr5.Kelm"), QStringLiteral("Locked.Kelm")}));

    // A new file cannot be made there, and a read-only one is still refused.
    SaveAs(folder + QStringLiteral("/New.Kelm"));
    EXPECT_EQ(prompt.Numbers(), QList<int>{11412});
    prompt.Clear();
    SaveAs(locked);
    EXPECT_EQ(prompt.Numbers(), QList<int>{11303});
    EXPECT_EQ(TestSupport::ReadAll(locked), Bytes(Image(0x56)));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// A named pipe that has taken the opened file's name is neither replaced by
// a regular file nor written into: Save says why and leaves it.
TEST_F(FileCommands, SaveLeavesANamedPipeInTheFilesPlace)
{
    const QString opened = Path("work/Pipe.Kelm");
    OpenFile(opened, 0x44);
    ASSERT_TRUE(QFile::remove(opened));
    ASSERT_EQ(::mkfifo(QFile::encodeName(opened).constData(), 0666), 0);
    window->SetStatusText(QStringLiteral("before"));

    window->mnuFileSaveClick();

    ASSERT_EQ(prompt.Numbers(), QList<int>{11662});
    EXPECT_EQ(prompt.shown[0].kind, Kind::Error);
    EXPECT_EQ(prompt.shown[0].text, TextTable::Format(11662, {opened, TextTable::Text(11620)}));
    struct stat info{};
    ASSERT_EQ(::lstat(QFile::encodeName(opened).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(window->StatusText(), QStringLiteral("before"));
}

} // namespace FileCommandsTests
