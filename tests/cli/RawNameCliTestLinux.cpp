#include "CliTestSupport.h"
#include "TestSupport.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder and a file named in Latin-1 by an older tool: bytes that are not UTF-8.
const QByteArray RawFolder("M\xe4rta");
const QByteArray RawFile("M\xe4rta/D\xf6rr.Kelm");

bool MakeRawFile(const QString &home, const QByteArray &bytes)
{
    const QByteArray base = QFile::encodeName(home) + '/';
    if (::mkdir((base + RawFolder).constData(), 0755) != 0)
        return false;
    const int fd = ::open((base + RawFile).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray ReadRawFile(const QString &home)
{
    QFile file;
    const int fd = ::open((QFile::encodeName(home) + '/' + RawFile).constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return file.readAll();
}

// The toolkit cannot pass such bytes to a process; a shell makes them from
// octal escapes. "$0" is kelm, the rest are its arguments; FILE stands for the
// raw name, MISSING for one that does not exist.
QStringList ThroughShell(const QStringList &arguments)
{
    QString line = QStringLiteral("exec \"$0\"");
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("FILE"))
            line += QStringLiteral(" \"$(printf 'M\\344rta/D\\366rr.Kelm')\"");
        else if (argument == QLatin1String("MISSING"))
            line += QStringLiteral(" \"$(printf 'M\\344rta/Inte\\366.Kelm')\"");
        else
            line += QStringLiteral(" '") + argument + QLatin1Char('\'');
    }
    return {QStringLiteral("-c"), line, TestSupport::BinPath(QStringLiteral("kelm"))};
}

TEST_F(CliTest, AFileWhoseNameIsNotUtf8IsFoundByEveryFileCommand)
{
    const QByteArray unit = UnitMemory();
    ASSERT_TRUE(MakeRawFile(home.path(), ShippedDefault()));
    const auto kelm = [this](const QStringList &arguments) {
        return Run(QStringLiteral("/bin/sh"), ThroughShell(arguments), home.path());
    };

    const KelmRun show = kelm({QStringLiteral("show"), QStringLiteral("FILE")});
    EXPECT_EQ(show.status, 0) << show.err.toStdString();
    EXPECT_EQ(show.out, Kelm({QStringLiteral("show"), TestSupport::BinPath(QStringLiteral("Default.b"))}).out);

    const KelmRun same = kelm({QStringLiteral("diff"), QStringLiteral("FILE"), QStringLiteral("FILE")});
    EXPECT_EQ(same.status, 0) << same.err.toStdString();

    // A missing one is named readably, its odd byte as U+FFFD.
    const KelmRun missing = kelm({QStringLiteral("show"), QStringLiteral("MISSING")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("M\uFFFDrta/Inte\uFFFD.Kelm"))) << missing.err.toStdString();

    StartUnit(unit);
    const KelmRun write = kelm(QStringList{QStringLiteral("write"), QStringLiteral("FILE")} + Port());
    EXPECT_EQ(write.status, 0) << write.err.toStdString();

    // Saving to such a name would land under another name: refused, the file kept.
    const KelmRun read = kelm(QStringList{QStringLiteral("read"), QStringLiteral("-o"), QStringLiteral("FILE")} + Port());
    EXPECT_EQ(read.status, 3) << read.err.toStdString();
    EXPECT_TRUE(read.err.contains(QStringLiteral("M\uFFFDrta/D\uFFFDrr.Kelm"))) << read.err.toStdString();
    EXPECT_FALSE(read.err.contains(QStringLiteral("<11"))) << "every text of the message exists";
    EXPECT_EQ(ReadRawFile(home.path()), ShippedDefault());
}

}
