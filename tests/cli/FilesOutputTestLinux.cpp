#include "CliTestSupport.h"

#include "KelmData.h"
#include "TestSupport.h"
#include "TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>

#include <sys/stat.h>

// Named pipes, /dev/null and /dev/full where files belong, a missing home,
// and a port held open through the simulator's pseudo-terminal: what only a
// POSIX system offers or asks for.
namespace {
// A named pipe no one writes to or reads from: whoever opens it waits.
QString MakeFifo(const QString &path)
{
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0) << path.toStdString();
    return path;
}

bool IsFifo(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Runs a program with kelm's test environment changed by `change`, its
// standard output into stdoutFile when given; -1 when it did not end within
// the deadline (it is killed then).
KelmRun RunProgram(const QString &program, const QStringList &arguments, const QString &home,
                   const std::function<void(QProcessEnvironment &)> &change = {}, const QString &stdoutFile = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("sv_SE.UTF-8"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("KELM_PORT"));
    if (change)
        change(environment);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(program, arguments);
    KelmRun run;
    if (!process.waitForStarted(5000) || !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    return FinishedRun(process);
}
}

// A save target that exists and is not a regular file is refused before
// anything is read or touched: a named pipe, and /dev/null, which a process
// running as root could otherwise replace with a regular file.
TEST_F(CliTest, ReadOutputIsRefusedOverAnythingButARegularFile)
{
    StartUnit(UnitMemory());
    const QString fifo = MakeFifo(home.filePath(QStringLiteral("pipe.Kelm")));
    for (const QString &target : {fifo, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(target.toStdString());
        const KelmRun run = Kelm(QStringList{QStringLiteral("read"), QStringLiteral("-o"), target} + Port());
        EXPECT_EQ(run.status, 3) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(Marked(TextTable::Format(11662, {target, TextTable::Text(11620)}))))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_TRUE(IsFifo(fifo));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists() && !QFileInfo(QStringLiteral("/dev/null")).isFile());
}

TEST_F(CliTest, TheSimulatorKeepsItsMemoryOnlyInARegularFile)
{
    const QString fifo = MakeFifo(home.filePath(QStringLiteral("memory-pipe")));
    for (const QString &target : {fifo, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(target.toStdString());
        const KelmRun run = RunProgram(TestSupport::BinPath(QStringLiteral("kelm-sim")),
                                       {QStringLiteral("--memory-out"), target}, home.path());
        EXPECT_EQ(run.status, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("not a regular file"))) << run.err.toStdString();
    }
    EXPECT_TRUE(IsFifo(fifo));
}

// A named pipe where Values.ini or Default.bin belongs, or given as the value
// lists, holds neither kelm nor the window at start.
TEST_F(CliTest, ANamedPipeForADataFileHoldsNothingUp)
{
    const QString data = DataFolder();
    ASSERT_TRUE(QDir().mkpath(data));
    for (const char *name : {"Values.ini", "Default.bin"}) {
        SCOPED_TRACE(name);
        QFile::remove(data + QStringLiteral("/Values.ini"));
        QFile::remove(data + QStringLiteral("/Default.bin"));
        const QString fifo = MakeFifo(data + QLatin1Char('/') + QLatin1String(name));
        const KelmRun dst = RunProgram(TestSupport::BinPath(QStringLiteral("kelm")), {QStringLiteral("dst")}, home.path());
        EXPECT_NE(dst.status, -1) << "kelm dst did not end";
        const KelmRun window = RunProgram(TestSupport::BinPath(QStringLiteral("kelm-programmer")),
                                          {QStringLiteral("--screenshot"), home.filePath(QStringLiteral("w.png"))},
                                          home.path());
        EXPECT_NE(window.status, -1) << "the window did not end";
        EXPECT_TRUE(IsFifo(fifo));
    }
    const QString values = MakeFifo(home.filePath(QStringLiteral("values-pipe.ini")));
    const KelmRun run = RunProgram(TestSupport::BinPath(QStringLiteral("kelm")),
                                   {QStringLiteral("dst"), QStringLiteral("--values"), values}, home.path());
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
}

// Data that never reaches standard output is a failure with its own status
// and a message in the interface language, whatever the machine's language.
TEST_F(CliTest, StandardOutputThatCannotBeWrittenIsAnError)
{
    const QString config = WriteFile(QStringLiteral("c.Kelm"), ShippedDefault());
    const QStringList commands[] = {
        {QStringLiteral("show"), config},
        {QStringLiteral("show"), config, QStringLiteral("--json")},
        {QStringLiteral("dst")},
        {QStringLiteral("dst"), QStringLiteral("1")},
        {QStringLiteral("history"), QStringLiteral("--json")},
        {QStringLiteral("--help")},
    };
    struct Language
    {
        const char *option;
        const char *machine;
    };
    for (const Language language : {Language{"sv", "en_US.UTF-8"}, Language{"en", "sv_SE.UTF-8"}}) {
        ASSERT_TRUE(TextTable::SetLanguage(QLatin1String(language.option)));
        const QString expected = Marked(TextTable::Format(11622, {TextTable::Text(11632)}));
        for (const QStringList &command : commands) {
            SCOPED_TRACE(command.join(u' ').toStdString() + " --lang " + language.option);
            const KelmRun run = RunProgram(
                TestSupport::BinPath(QStringLiteral("kelm")),
                QStringList{QStringLiteral("--lang"), QLatin1String(language.option)} + command, home.path(),
                [&](QProcessEnvironment &environment) {
                    environment.insert(QStringLiteral("LC_ALL"), QLatin1String(language.machine));
                },
                QStringLiteral("/dev/full"));
            EXPECT_EQ(run.status, 13) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();
        }
    }
    TextTable::SetLanguage(QStringLiteral("sv"));
}

// Without a home kelm has nowhere to keep its data: it says so and makes no
// folder anywhere else.
TEST_F(CliTest, NoHomeIsRefusedWithAMessage)
{
    const QString config = WriteFile(QStringLiteral("c.Kelm"), ShippedDefault());
    const QString missing = home.filePath(QStringLiteral("gone"));
    for (const QString &value : {QString(), missing}) {
        SCOPED_TRACE(value.toStdString());
        const KelmRun run = RunProgram(TestSupport::BinPath(QStringLiteral("kelm")), {QStringLiteral("show"), config},
                                       home.path(), [&](QProcessEnvironment &environment) {
                                           environment.remove(QStringLiteral("XDG_DATA_HOME"));
                                           environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
                                           if (value.isEmpty())
                                               environment.remove(QStringLiteral("HOME"));
                                           else
                                               environment.insert(QStringLiteral("HOME"), value);
                                       });
        EXPECT_EQ(run.status, 3) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(Marked(TextTable::Format(11621, {value})))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A port another program holds is named as such, in the interface language,
// without the toolkit's English and without the advice on cables.
TEST_F(CliTest, APortHeldByAnotherProgramIsNamedSo)
{
    StartUnit(UnitMemory());
    QSerialPort holder(sim.Port());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    for (const QStringList &command : {QStringList{QStringLiteral("read")}, QStringList{QStringLiteral("qev-version")}}) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        const KelmRun run = Kelm(command + Port());
        EXPECT_EQ(run.status, 6) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(Marked(TextTable::Format(11623, {sim.Port()})))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Permission error"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(TextTable::Text(11409).section(u'\n', 0, 0))) << run.err.toStdString();
    }
}
