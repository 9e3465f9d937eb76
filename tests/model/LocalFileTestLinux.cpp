/*
 * Checks on Linux that LocalFile turns raw argv bytes into a QString that still names the same
 * file, whether the bytes are valid UTF-8 or not. Each case creates the file through POSIX open,
 * passes its path through Arguments, then checks Exists, IsFile, OpenForReading and the content.
 * Reachable must be true only for the valid UTF-8 names, which must decode as QFile::decodeName
 * does. Unlinking the file must make Exists false.
 */
#include "LocalFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Every name, valid UTF-8 or not, goes from argv to the very file it names;
// a valid one stays the text the toolkit makes of it.
TEST(LocalFileNames, EveryByteNameFindsItsFile)
{
    struct Case
    {
        const char *what;
        QByteArray name;
        bool utf8;
    };
    const Case cases[] = {
        {"ASCII", "plain.Kelm", true},
        {"Swedish in UTF-8", "D\xc3\xb6rr.Kelm", true},
        {"four-byte UTF-8", "\xf0\x9f\x94\x92.Kelm", true},
        {"Latin-1", "D\xf6rr.Kelm", false},
        {"overlong slash", "a\xc0\xaf" "b.Kelm", false},
        {"encoded surrogate", "a\xed\xa0\x80" "b.Kelm", false},
        {"beyond U+10FFFF", "a\xf4\x90\x80\x80" "b.Kelm", false},
        {"cut short", "a\xe2\x82", false},
        {"stray continuation after a valid one", "\xc3\xb6\x80.Kelm", false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray path = QFile::encodeName(folder.path()) + '/' + c.name;
        // O_EXCL makes the create fail if a name maps to a file that already exists, so no two
        // cases can share one file.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, c.what, 3), 3);
        ::close(fd);

        char *argv[] = {path.data()};
        const QString name = LocalFile::Arguments(1, argv).at(0);
        EXPECT_TRUE(LocalFile::Exists(name));
        EXPECT_TRUE(LocalFile::IsFile(name));
        QFile file;
        ASSERT_TRUE(LocalFile::OpenForReading(name, file));
        EXPECT_EQ(file.readAll(), QByteArray(c.what, 3));
        EXPECT_EQ(LocalFile::Reachable(name), c.utf8);
        if (c.utf8) {
            EXPECT_EQ(name, QFile::decodeName(path));
        }
        ASSERT_EQ(::unlink(path.constData()), 0);
        EXPECT_FALSE(LocalFile::Exists(name));
    }
}

}
