#include "FilesFixture.h"

#include "CommandLine.h"
#include "LocalFile.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder and a file named in Latin-1 by an older tool: bytes that are not UTF-8.
class RawName : public FilesFixture
{
protected:
    QByteArray RawPath() const { return QFile::encodeName(Path("work/")) + "M\xe4rta/D\xf6rr.Kelm"; }

    bool MakeRawFile(const QByteArray &bytes) const
    {
        if (::mkdir((QFile::encodeName(Path("work/")) + "M\xe4rta").constData(), 0755) != 0)
            return false;
        const int fd = ::open(RawPath().constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
        return ::close(fd) == 0 && written;
    }

    QByteArray ReadRawFile() const
    {
        QFile file;
        const int fd = ::open(RawPath().constData(), O_RDONLY);
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return QByteArray();
        return file.readAll();
    }
};

TEST_F(RawName, TheWindowOpensAFileWhoseNameIsNotUtf8FromItsCommandLine)
{
    ASSERT_TRUE(MakeRawFile(Bytes(Image(0x42))));
    QByteArray program("kelm-programmer");
    QByteArray file = RawPath();
    char *argv[] = {program.data(), file.data()};
    const auto command = CommandLine::Parse(LocalFile::Arguments(2, argv));
    ASSERT_EQ(command.outcome, CommandLine::Outcome::Run);

    Start(command.options.Positional);

    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(Edited(), Bytes(Image(0x42)));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
    // Shown readably, the odd byte as U+FFFD.
    EXPECT_EQ(window->windowTitle(), Title(QStringLiteral("D\uFFFDrr.Kelm")));
    EXPECT_EQ(window->StatusText(), TextTable::Format(11435, {QStringLiteral("D\uFFFDrr.Kelm")}));

    // The toolkit would save it under another name: refused, the file as it was.
    prompt.Clear();
    window->Data().EditedImage[MarkerAddress] = 0x43;
    window->mnuFileSaveClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>{11412});
    EXPECT_EQ(ReadRawFile(), Bytes(Image(0x42)));
}

TEST_F(RawName, TheWindowTakesADropOfAFileWhoseNameIsNotUtf8)
{
    ASSERT_TRUE(MakeRawFile(Bytes(Image(0x22))));
    Start();
    prompt.Clear();

    // A file manager names the file by its bytes, percent-encoded.
    QMimeData data;
    data.setUrls({QUrl::fromEncoded("file://" + RawPath().toPercentEncoding("/"))});
    const QPointF where(window->width() / 2, window->height() / 2);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);

    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(Edited(), Bytes(Image(0x22)));
    EXPECT_EQ(window->windowTitle(), Title(QStringLiteral("D\uFFFDrr.Kelm")));
}

// The program itself, started by a shell that names the file by its bytes:
// a file it opens says so (here its product type is refused, which the
// unattended window writes on standard error), one it cannot find says nothing.
TEST_F(RawName, TheProgramFindsSuchAFileNamedOnItsCommandLine)
{
    ImageBuffer foreign = Image(0x42);
    foreign[Addr::ProductType] = KelmProductType + 1;
    ASSERT_TRUE(MakeRawFile(Bytes(foreign)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", Path("data"));
    environment.insert("XDG_CONFIG_HOME", Path("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(Path("work"));
    process.start("/bin/sh", {"-c", "exec \"$0\" --lang sv --screenshot \"$1\" \"$(printf 'M\\344rta/D\\366rr.Kelm')\"",
                              TestSupport::BinPath("kelm-programmer"), Path("window.png")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString refused = TextTable::Text(11431).section(u'\n', 0, 0);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(refused)) << refused.toStdString();
}

}
