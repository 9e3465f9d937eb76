/*
 * Tests the simulator's option handling. It covers fault specs that must parse and round-trip
 * through FaultSpec, command-line options turned into a SimOptions memory image, the default unit
 * loaded from Default.b, rejection of bad values, and the built kelm-sim program's help text and
 * exit code. Each options test goes through Read, which runs a real QCommandLineParser with the
 * simulator's options. The image is checked with KelmData's own readers.
 */
#include "KelmData.h"
#include "SimOptions.h"
#include "TestSupport.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Copies at most ImageSize bytes and leaves the rest zero, so shorter memory is padded and longer
// memory is cut off.
ImageBuffer ToImage(const QByteArray &memory)
{
    ImageBuffer image {};
    std::copy(memory.begin(), memory.begin() + std::min<qsizetype>(memory.size(), ImageSize), image.begin());
    return image;
}

// The delay fields default to zero, so a case that lists no delays expects both to be zero.
struct FaultSpecCase {
    const char *spec;
    bool valid;
    SimFault::Kind kind;
    int value;
    int delayMs = 0;
    int delayMaxMs = 0;
};

TEST(SimFaultSpec, ParsesEveryKindAndRejectsTheRest)
{
    // Kinds that take no number report -1. Numbers can be hexadecimal, so "0xF0" gives 240. Drip
    // defaults to 200, a late delay defaults to 262 ms (a delay of 70000 is refused), and jitter
    // defaults to a range of 150 to 300. A number is refused where the kind takes none, and
    // missing where it is required.
    const FaultSpecCase cases[] = {
        { "nak-writes:2", true, SimFault::NakWrites, 2 },
        { "refuse-writes", true, SimFault::RefuseWrites, -1 },
        { "silent:0xF0", true, SimFault::SilentBlock, 240 },
        { "bad-checksum:16", true, SimFault::BadChecksum, 16 },
        { "short-read", true, SimFault::ShortRead, -1 },
        { "short-read:32", true, SimFault::ShortRead, 32 },
        { "drip", true, SimFault::Drip, 200 },
        { "drip:50", true, SimFault::Drip, 50 },
        { "silent-presence", true, SimFault::SilentPresence, -1 },
        { "hangup:3", true, SimFault::HangUp, 3 },
        { "corrupt-after-write:224", true, SimFault::CorruptAfterWrite, 224 },
        { "corrupt-after-write", false, SimFault::CorruptAfterWrite, 0 },
        { "nak-writes", false, SimFault::NakWrites, 0 },
        { "refuse-writes:1", false, SimFault::RefuseWrites, 0 },
        { "silent:abc", false, SimFault::SilentBlock, 0 },
        { "hangup:-1", false, SimFault::HangUp, 0 },
        { "explode", false, SimFault::HangUp, 0 },
        { "late", true, SimFault::Late, -1, 262, 262 },
        { "late:5", true, SimFault::Late, 5, 262, 262 },
        { "late@300", true, SimFault::Late, -1, 300, 300 },
        { "late:0x10@400", true, SimFault::Late, 16, 400, 400 },
        { "late:0", false, SimFault::Late, 0 },
        { "late:5@", false, SimFault::Late, 0 },
        { "late@soon", false, SimFault::Late, 0 },
        { "late:5@70000", false, SimFault::Late, 0 },
        { "drip@5", false, SimFault::Drip, 0 },
        { "jitter", true, SimFault::Jitter, -1, 150, 300 },
        { "jitter:100-200", true, SimFault::Jitter, -1, 100, 200 },
        { "jitter:200-100", false, SimFault::Jitter, 0 },
        { "jitter:150", false, SimFault::Jitter, 0 },
        { "jitter:150-300@5", false, SimFault::Jitter, 0 },
    };
    for (const FaultSpecCase &c : cases) {
        SCOPED_TRACE(c.spec);
        // Starting from RefuseWrites means that, for most cases, a parse that left the kind
        // unchanged would fail the kind check.
        SimFault fault { SimFault::RefuseWrites };
        QString error;
        EXPECT_EQ(ParseFault(QString::fromLatin1(c.spec), fault, error), c.valid);
        if (c.valid) {
            EXPECT_EQ(fault.kind, c.kind);
            EXPECT_EQ(fault.value, c.value);
            EXPECT_EQ(fault.delayMs, c.delayMs);
            EXPECT_EQ(fault.delayMaxMs, c.delayMaxMs);
            // The spec text given back reads as the same fault.
            SimFault again { SimFault::RefuseWrites };
            // A spec is rebuilt from the parsed fault and parsed again. It must give the same
            // value, the same delay range and the same spec text, so defaults written back stay
            // readable.
            EXPECT_TRUE(ParseFault(FaultSpec(fault), again, error)) << FaultSpec(fault).toStdString();
            EXPECT_EQ(FaultSpec(again), FaultSpec(fault));
            EXPECT_EQ(again.value, fault.value);
            EXPECT_EQ(again.delayMaxMs, fault.delayMaxMs);
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// The leading "kelm-sim" is needed because QCommandLineParser treats the first element as the
// program name. Unknown options fail here with the parser's text. The program folder defaults to
// the test binaries' folder, which is where Default.b is looked for.
bool Read(const QStringList &arguments, SimOptions &options, QString &error,
          const QString &programFolder = TestSupport::BinPath(QString()))
{
    QCommandLineParser parser;
    AddSimOptions(parser);
    if (!parser.parse(QStringList { QStringLiteral("kelm-sim") } + arguments)) {
        error = parser.errorText();
        return false;
    }
    return ReadSimOptions(parser, options, error, programFolder);
}

TEST(SimOptionsTest, SetsMemoryAndQevFromTheCommandLine)
{
    QTemporaryDir dir;
    QByteArray big(2048, '\x11');
    big[0] = 0x42;
    const QString bigFile = dir.filePath(QStringLiteral("big.kelm"));
    ASSERT_TRUE(TestSupport::WriteAll(bigFile, big));

    SimOptions options;
    QString error;
    ASSERT_TRUE(Read({ QStringLiteral("--image"), bigFile, QStringLiteral("--program-version"), QStringLiteral("2.7"),
                       QStringLiteral("--product-type"), QStringLiteral("9"), QStringLiteral("--qev-version"),
                       QStringLiteral("QEV 2"), QStringLiteral("--no-unit"), QStringLiteral("--pace"),
                       QStringLiteral("--fault"), QStringLiteral("drip"), QStringLiteral("--fault"), QStringLiteral("silent:16") },
                     options, error))
        << error.toStdString();
    EXPECT_EQ(options.memory.size(), 256);
    EXPECT_EQ(options.memory[0], 0x42);
    EXPECT_EQ(options.memory[248], 9);
    EXPECT_EQ(options.memory[249], 2);
    EXPECT_EQ(options.memory[250], 7);
    EXPECT_EQ(options.qevVersion, "QEV 2      ");
    EXPECT_FALSE(options.unit);
    EXPECT_TRUE(options.pace);
    EXPECT_EQ(options.faults.size(), 2);
}

// Without --image the unit is a real one: the shipped default, sealed.
TEST(SimOptionsTest, TheUnitIsTheShippedDefaultUnlessAnImageOrBlankIsAsked)
{
    // Apart from its first 14 bytes and the tail, the unit matches the shipped file. The test
    // checks that the unit has a valid CRC, a nonzero serial number and version 0x208. Changing
    // the version to 2.6 still leaves a valid CRC. Passing --blank gives DefaultMemory, and a
    // folder without Default.b fails with an error that names the file.
    const QByteArray shipped = TestSupport::ReadAll(TestSupport::BinPath(QStringLiteral("Default.b")));
    SimOptions options;
    QString error;
    ASSERT_TRUE(Read({}, options, error)) << error.toStdString();
    const ImageBuffer unit = ToImage(options.memory);
    EXPECT_EQ(options.memory.mid(14, 200), shipped.mid(14, 200));
    EXPECT_TRUE(KelmData::HasKelmProductType(unit));
    EXPECT_TRUE(KelmData::CheckImageCrc(unit));
    EXPECT_NE(KelmData::SerialNumber(unit), 0);
    EXPECT_EQ(KelmData::ProgramVersionNumber(unit), 0x208);

    // Another version keeps it a sound unit.
    ASSERT_TRUE(Read({QStringLiteral("--program-version"), QStringLiteral("2.6")}, options, error));
    EXPECT_TRUE(KelmData::CheckImageCrc(ToImage(options.memory)));
    EXPECT_EQ(KelmData::ProgramVersionNumber(ToImage(options.memory)), 0x206);

    SimOptions blank;
    ASSERT_TRUE(Read({QStringLiteral("--blank")}, blank, error));
    EXPECT_EQ(blank.memory, SimOptions::DefaultMemory());

    QTemporaryDir empty;
    SimOptions none;
    EXPECT_FALSE(Read({}, none, error, empty.path()));
    EXPECT_TRUE(error.contains(QStringLiteral("Default.b"))) << error.toStdString();
}

TEST(SimOptionsTest, RejectsBadValues)
{
    QTemporaryDir dir;
    const QString shortFile = dir.filePath(QStringLiteral("short.bin"));
    ASSERT_TRUE(TestSupport::WriteAll(shortFile, QByteArray(100, '\0')));
    // The rejected cases are an image shorter than 256 bytes, a missing file, a folder, a version
    // without a minor part, a minor part of 256, product type 300, a version text longer than 11
    // characters, an unknown fault, and --blank combined with --image.
    const QStringList cases[] = {
        { QStringLiteral("--image"), shortFile },
        { QStringLiteral("--image"), dir.filePath(QStringLiteral("missing.bin")) },
        { QStringLiteral("--image"), dir.path() },
        { QStringLiteral("--program-version"), QStringLiteral("2") },
        { QStringLiteral("--program-version"), QStringLiteral("2.256") },
        { QStringLiteral("--product-type"), QStringLiteral("300") },
        { QStringLiteral("--qev-version"), QStringLiteral("twelve chars") },
        { QStringLiteral("--fault"), QStringLiteral("melt") },
        { QStringLiteral("--blank"), QStringLiteral("--image"), shortFile },
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        SimOptions options;
        QString error;
        EXPECT_FALSE(Read(arguments, options, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// Runs the built program with a 5-second limit. The help text must name every fault syntax and the
// listed options. A bad fault must end with a nonzero exit code and write nothing to standard
// output.
TEST(SimProcess, HelpDocumentsTheFaultsAndBadOptionsFail)
{
    QProcess help;
    help.start(TestSupport::BinPath(QStringLiteral("kelm-sim")), { QStringLiteral("--help") });
    ASSERT_TRUE(help.waitForFinished(5000));
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    for (const char *kind : { "nak-writes:N", "refuse-writes", "silent:ADDR", "bad-checksum:ADDR", "short-read",
                              "drip", "silent-presence", "hangup:N", "late[:N][@MS]", "jitter[:LO-HI]",
                              "--memory-out", "--pace", "--seed" })
        EXPECT_TRUE(text.contains(QLatin1String(kind))) << kind;

    QProcess bad;
    bad.start(TestSupport::BinPath(QStringLiteral("kelm-sim")), { QStringLiteral("--fault"), QStringLiteral("melt") });
    ASSERT_TRUE(bad.waitForFinished(5000));
    EXPECT_NE(bad.exitCode(), 0);
    EXPECT_TRUE(bad.readAllStandardOutput().isEmpty());
}

} // namespace
