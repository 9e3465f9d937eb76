#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

namespace {

// The editor started as a process the way a shell starts it, in a temporary
// home of a user whose name has a Swedish letter.
class ProgramStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Åsa")));
    }

    QString User() const { return home.filePath(QStringLiteral("Åsa")); }
    QString At(const QString &relative) const { return User() + QLatin1Char('/') + relative; }

    // Runs kelm-programmer; false when it did not end by itself.
    bool Run(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", User());
        environment.insert("XDG_DATA_HOME", At("data"));
        environment.insert("XDG_CONFIG_HOME", At("config"));
        environment.remove("XDG_DOCUMENTS_DIR");
        environment.insert("ProgramData", At("data")); // the same folders on Windows
        environment.insert("PUBLIC", User());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(TestSupport::BinPath("kelm-programmer"), arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        output = QString::fromUtf8(process.readAllStandardOutput());
        errors = QString::fromUtf8(process.readAllStandardError());
        return true;
    }

    QTemporaryDir home;
    QProcess process;
    QString output;
    QString errors;
};

TEST_F(ProgramStart, VersionAndHelpNeedNoWindow)
{
    ASSERT_TRUE(Run({"--version"}));
    EXPECT_EQ(process.exitCode(), 0);
    // A Windows program's standard output ends its lines with CR LF.
    const QString newline =
        QSysInfo::kernelType() == QStringLiteral("winnt") ? QStringLiteral("\r\n") : QStringLiteral("\n");
    EXPECT_EQ(output, QStringLiteral("kelm-programmer 1.3.0.173") + newline);

    ASSERT_TRUE(Run({"--help"}));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(output.startsWith("Usage: kelm-programmer [options]")) << output.toStdString();
    EXPECT_TRUE(output.contains("--port")) << output.toStdString();
    EXPECT_TRUE(output.contains("--demo"));

    for (const QStringList &wrong : {QStringList{"--no-such-option"}, QStringList{"--lang", "xx"}}) {
        ASSERT_TRUE(Run(wrong));
        EXPECT_EQ(process.exitCode(), 2) << wrong.join(' ').toStdString();
    }
}

TEST_F(ProgramStart, StartsWithAFolderAndAFileNamedOnItsCommandLine)
{
    // A configuration from the shipped default, so every field shows without a message box.
    const QByteArray image = TestSupport::ReadAll(TestSupport::BinPath("Default.b"));
    ASSERT_EQ(image.size(), 256);
    const QString file = At("Dörr3.Kelm");
    ASSERT_TRUE(TestSupport::WriteAll(file, image));
    const QString picture = At("window.png");

    ASSERT_TRUE(Run({"--screenshot", picture, User() + "/", file}));

    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
    const QString data = At("data/VORN/KELM Programmer (SE)/");
    EXPECT_TRUE(QFileInfo::exists(data + "Values.ini"));
    EXPECT_EQ(TestSupport::ReadAll(data + "Default.bin"), image);
    EXPECT_TRUE(QFileInfo(At("Documents/VORN/KELM config")).isDir());
}

// Drawing a screenshot with no one at the screen: a box that would show is
// written to standard error, titled as the tool, and the picture is drawn.
TEST_F(ProgramStart, ScreenshotAnswersTheBoxesItWouldShow)
{
    const QString refused = At("Kort.Kelm");
    ASSERT_TRUE(TestSupport::WriteAll(refused, QByteArray(100, 0)));
    const QString picture = At("window.png");

    ASSERT_TRUE(Run({"--screenshot", picture, refused})) << "the program hung on a box";

    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
    EXPECT_TRUE(errors.contains("KELM konfigurering: Felaktig filstorlek!")) << errors.toStdString();
}

} // namespace
