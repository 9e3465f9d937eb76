#include "CliTestSupport.h"
#include "KelmData.h"
#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace {

// Frames a command sent, counted in its protocol trace (kelm -v).
int FramesSent(const QString &trace)
{
    static const QRegularExpression sent(QStringLiteral("^\\S+ \\S+ > "), QRegularExpression::MultilineOption);
    return int(trace.count(sent));
}

// One device command of kelm, and what of the unit and its files must be as
// after the same command on a healthy line whenever it reports success.
struct LateCase {
    const char *name;
    // CONFIG (a configuration), BACKUP (the unit's own image) and OUT (an
    // output) stand for files in the home.
    QStringList arguments;
    bool compareOutput;    // standard output as on a healthy line
    bool compareFile;      // the file written as on a healthy line
    int memoryUpTo;        // bytes 0..memoryUpTo - 1 of the unit as on a healthy line
    bool checkCrc;         // byte 224 is the CRC of the unit's bytes
};

void PrintTo(const LateCase &c, std::ostream *out)
{
    *out << c.name;
}

class LateReply : public CliTest, public ::testing::WithParamInterface<LateCase> {
protected:
    // A fresh unit behind a fresh simulator, then the case's command. The
    // unit keeps a real line's pace, so a retry's reply comes after the next
    // command has gone out.
    KelmRun RunCase(const QStringList &simArguments, const QString &output)
    {
        unit.reset();
        QFile::remove(MemoryOutPath());
        unit = std::make_unique<SimProcess>();
        const QString image = WriteFile(QStringLiteral("unit-start.bin"), UnitMemory());
        if (!unit->Start(QStringList { QStringLiteral("--pace"), QStringLiteral("--image"), image,
                                       QStringLiteral("--memory-out"), MemoryOutPath() }
                         + simArguments)) {
            ADD_FAILURE() << "kelm-sim did not start";
            return {};
        }
        QStringList arguments;
        for (const QString &word : GetParam().arguments)
            arguments << (word == QLatin1String("CONFIG") ? config
                          : word == QLatin1String("BACKUP") ? backup
                          : word == QLatin1String("OUT")    ? output
                                                            : word);
        return Kelm(arguments + QStringList { QStringLiteral("--port"), unit->Port(), QStringLiteral("-v") });
    }
    void RemoveBackups()
    {
        for (const QString &path : Backups())
            QFile::remove(path);
    }
    std::unique_ptr<SimProcess> unit;
    QString config;
    QString backup;
};

// A unit whose reply to one command comes 262 ms late, just past the 250 ms
// the link waits, at every command the healthy run sends: the command may
// fail (saying what failed), but it never reports success over other data
// than the healthy run's, a backup other than what the unit held, or a unit
// whose CRC does not match its bytes.
TEST_P(LateReply, AtEveryCommandNeverEndsInSuccessOverWrongData)
{
    const LateCase &c = GetParam();
    config = WriteFile(QStringLiteral("config.Kelm"), ShippedDefault());
    backup = WriteFile(QStringLiteral("backup.Kelm"), UnitMemory());
    const QString healthyOut = home.filePath(QStringLiteral("healthy.Kelm"));
    const KelmRun healthy = RunCase({}, healthyOut);
    ASSERT_EQ(healthy.status, 0) << healthy.err.toStdString();
    const QByteArray healthyMemory = MemoryOut();
    const int frames = FramesSent(healthy.err);
    ASSERT_GT(frames, 1) << healthy.err.toStdString();
    RemoveBackups();

    int successes = 0;
    for (int late = 1; late <= frames; ++late) {
        SCOPED_TRACE(QStringLiteral("%1, late reply to command %2 of %3").arg(QLatin1String(c.name)).arg(late).arg(frames).toStdString());
        const QString output = home.filePath(QStringLiteral("late-%1.Kelm").arg(late));
        const KelmRun run = RunCase({ QStringLiteral("--fault"), QStringLiteral("late:%1@262").arg(late) }, output);
        const QByteArray memory = MemoryOut();
        const QStringList backups = Backups();
        // Whatever the outcome, a backup holds what the unit held.
        for (const QString &backup : backups)
            EXPECT_EQ(TestSupport::ReadAll(backup), UnitMemory()) << backup.toStdString();
        RemoveBackups();
        if (run.status != 0) {
            // A failure says what failed.
            EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("^kelm: "), QRegularExpression::MultilineOption)))
                << run.err.toStdString();
            continue;
        }
        ++successes;
        if (c.compareOutput) {
            EXPECT_EQ(run.out, healthy.out);
        }
        if (c.compareFile) {
            EXPECT_EQ(TestSupport::ReadAll(output), TestSupport::ReadAll(healthyOut));
        }
        ASSERT_EQ(memory.size(), ImageSize);
        EXPECT_EQ(memory.left(c.memoryUpTo).toHex(' '), healthyMemory.left(c.memoryUpTo).toHex(' '));
        if (c.checkCrc) {
            EXPECT_EQ(quint8(memory[Addr::Crc]), KelmData::ImageCrc(ToImage(memory)));
        }
    }
    // One late reply costs one retry: the healthy unit still gets through.
    EXPECT_GE(successes, frames / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LateReply,
    ::testing::Values(
        LateCase { "read", { "read", "-o", "OUT" }, true, true, ImageSize, true },
        LateCase { "write", { "write", "CONFIG" }, true, false, Addr::Crc, true },
        LateCase { "restore", { "restore", "BACKUP" }, true, false, Addr::Crc, true },
        LateCase { "codes", { "codes" }, true, false, ImageSize, true },
        LateCase { "codes --set", { "codes", "--set", "1111", "2222", "3333", "4444", "ABCD" }, true, false, ImageSize,
                   true }),
    [](const ::testing::TestParamInfo<LateCase> &info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
        return name.toStdString();
    });

} // namespace
