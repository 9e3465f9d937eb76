#include "CliTestSupport.h"

#include "KelmData.h"
#include "TestSupport.h"
#include "TextTable.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include <csignal>

namespace {

// A real kelm process on the simulator's pseudo-terminal, stopped while it
// writes. Four blocks of the configuration never answer, so the write takes
// seconds: the signal arrives while the unit is half written however slowly
// this test gets to send it, and without it the write would end as refused.
class InterruptedWrite : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        QStringList silent;
        for (const int block : {30, 62, 94, 126})
            silent << QStringLiteral("--fault") << QStringLiteral("silent:%1").arg(block);
        StartUnit(UnitMemory(), silent);
        QByteArray config = UnitMemory();
        SetByte(config, Addr::InputClosedSendAlarm, 1 - quint8(UnitMemory()[Addr::InputClosedSendAlarm]));
        SetByte(config, Addr::InPassageDelay, 55);
        file = WriteFile(QStringLiteral("config.Kelm"), config);
    }

    // Starts kelm write, and signals it once its first changed block is in the unit.
    KelmRun WriteAndSignal(int signal)
    {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(TestSupport::BinPath(QStringLiteral("kelm")), QStringList{QStringLiteral("write"), file} + Port());
        KelmRun run;
        if (!process.waitForStarted(5000)) {
            ADD_FAILURE() << "kelm did not start";
            return run;
        }
        QElapsedTimer waited;
        waited.start();
        while (MemoryOut() == startMemory && process.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::msleep(2);
        EXPECT_NE(MemoryOut(), startMemory) << "the write never began";
        ::kill(pid_t(process.processId()), signal);
        if (!process.waitForFinished(60000)) {
            ADD_FAILURE() << "kelm did not end";
            process.kill();
            process.waitForFinished();
            return run;
        }
        return FinishedRun(process);
    }

    void ExpectInterrupted(int signal)
    {
        const KelmRun run = WriteAndSignal(signal);
        EXPECT_EQ(run.status, 14) << run.err.toStdString();
        const QStringList backups = Backups();
        ASSERT_EQ(backups.size(), 1);
        const QString line = Marked(TextTable::Format(11675, {backups[0]}));
        EXPECT_TRUE(run.err.contains(line + QLatin1Char('\n'))) << run.err.toStdString();
        // Half written: the first block holds the new byte; the clock stamp,
        // written last, is still the unit's.
        const QByteArray memory = MemoryOut();
        EXPECT_NE(memory[Addr::InputClosedSendAlarm], UnitMemory()[Addr::InputClosedSendAlarm]);
        EXPECT_EQ(memory.mid(Addr::ClockStampFirst, 7), UnitMemory().mid(Addr::ClockStampFirst, 7));
        EXPECT_EQ(TestSupport::ReadAll(backups[0]), UnitMemory());

        const KelmRun history = Kelm({QStringLiteral("history"), QStringLiteral("--json")});
        const QJsonObject record = NewestRecord(history.out);
        EXPECT_EQ(record.value(QStringLiteral("command")).toString(), QStringLiteral("write"));
        EXPECT_EQ(record.value(QStringLiteral("result")).toInt(), 11675);
        EXPECT_EQ(record.value(QStringLiteral("backupPath")).toString(), backups[0]);
    }

    QString file;
};

TEST_F(InterruptedWrite, SigintEndsAfterTheBlockInFlightAndNamesTheBackup)
{
    ExpectInterrupted(SIGINT);
}

TEST_F(InterruptedWrite, SigtermEndsAfterTheBlockInFlightAndNamesTheBackup)
{
    ExpectInterrupted(SIGTERM);
}

TEST_F(InterruptedWrite, AWriteKilledOutrightLeavesItsRecordInProgress)
{
    const KelmRun run = WriteAndSignal(SIGKILL);
    EXPECT_EQ(run.status, -1);
    const KelmRun history = Kelm({QStringLiteral("history"), QStringLiteral("--json")});
    const QJsonObject record = NewestRecord(history.out);
    EXPECT_EQ(record.value(QStringLiteral("command")).toString(), QStringLiteral("write"));
    EXPECT_EQ(record.value(QStringLiteral("result")).toInt(), 11673);
    EXPECT_EQ(record.value(QStringLiteral("crcBefore")).toInt(), quint8(UnitMemory()[Addr::Crc]));
    const KelmRun lines = Kelm({QStringLiteral("history")});
    EXPECT_TRUE(lines.out.section(u'\n', 0, 0).contains(QStringLiteral("\twrite\t11673\t"))) << lines.out.toStdString();
}

} // namespace
