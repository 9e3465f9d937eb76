/*
 * Checks the text trace that the link writes to the file named by KELM_TRACE, using simulators
 * with chosen faults. Every line carries a millisecond timestamp, and frames appear as hex with a
 * printable column. Timeouts, retries, rejected replies, block outcomes, open failures and sends
 * on a closed link are all recorded. Each link lives in its own scope, so it is destroyed before
 * the file is read back. A trace path that cannot be written leaves the link working.
 */
#include "LinkTestSupport.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Trace, RecordsFramesRepliesTimeoutsAndRetries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    // nak-writes:1 NAKs the first write so that a retry shows in the trace, and silent-presence
    // leaves presence unanswered.
    auto sim = StartSimulator({ QStringLiteral("nak-writes:1"), QStringLiteral("silent-presence") });
    // Set before the link is constructed and cleared only after it is destroyed.
    qputenv("KELM_TRACE", path.toLocal8Bit());
    {
        KelmLink link;
        link.SetPortName(sim->DevicePath());
        ASSERT_EQ(link.OpenLink(), 0);
        // The unanswered presence check waits its 350 ms, which the trace records.
        EXPECT_EQ(link.CheckPresence(), KelmLink::NoAnswer);
        const quint8 image[1] = { 0x12 };
        EXPECT_EQ(link.WriteBlock(image, 0, 0), 0);
        link.CloseLink();
        char buffer[KelmLink::ReplyAreaSize];
        // The link is closed, so this frame is traced as not sent and no reply can come.
        link.SendCommand("v");
        EXPECT_EQ(link.ReceiveReply(buffer, 1, 11), 0);
    }
    qunsetenv("KELM_TRACE");

    const QStringList lines = QString::fromUtf8(TestSupport::ReadAll(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Date, time to the millisecond and a space at the start of every line.
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
    for (const QString &line : lines)
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    const QString text = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("open ") + sim->DevicePath()));
    EXPECT_TRUE(text.contains(QStringLiteral("> 02 4F 34 46 03  |.O4F.|")));
    EXPECT_TRUE(text.contains(QStringLiteral("< no reply (timeout 350 ms)")));
    EXPECT_TRUE(text.contains(QStringLiteral("< 15  |.|")));
    // The second of three tries is traced with the command it resends.
    EXPECT_TRUE(text.contains(QStringLiteral("! retry 2 of 3: W00000112")));
    EXPECT_TRUE(text.contains(QStringLiteral("< 06  |.|")));
    EXPECT_TRUE(text.contains(QStringLiteral("close")));
    EXPECT_TRUE(text.contains(QStringLiteral("not sent (link closed): 02 76 37 36 03")));
}

// A trace explains a failure on its own: why each reply was not taken and
// how each block ended.
TEST(Trace, SaysWhyAReplyWasNotTakenAndHowEachBlockEnded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    // bad-checksum:0 and short-read:16 spoil the replies for the blocks at 0 and 16 on every try,
    // and refuse-writes NAKs writes.
    auto sim = StartSimulator({ QStringLiteral("bad-checksum:0"), QStringLiteral("short-read:16"), QStringLiteral("refuse-writes") });
    qputenv("KELM_TRACE", path.toLocal8Bit());
    {
        KelmLink link;
        link.SetPortName(sim->DevicePath());
        ASSERT_EQ(link.OpenLink(), 0);
        EXPECT_EQ(link.CheckPresence(), 0);
        quint8 image[48] = {};
        EXPECT_EQ(link.ReadBlock(image, 0, 15), KelmLink::ReadFailed);
        EXPECT_EQ(link.ReadBlock(image, 16, 31), KelmLink::ReadFailed);
        EXPECT_EQ(link.ReadBlock(image, 32, 47), 0);
        EXPECT_EQ(link.WriteBlock(image, 32, 32), KelmLink::WriteFailed);
        link.CloseLink();
    }
    qunsetenv("KELM_TRACE");

    const QString text = QString::fromUtf8(TestSupport::ReadAll(path));
    // A 16-byte block reads as 32 characters, so the short reply of 31 is refused as the wrong
    // length.
    for (const char *expected : {
             "# unit present",
             "# reply not taken: wrong checksum",
             "# block 0..15 NOT read after 3 tries",
             "# reply not taken: wrong length, 31 characters where 32 were awaited",
             "# block 16..31 NOT read after 3 tries",
             "# block 32..47 read",
             "# reply not taken: not ACK but NAK",
             "# block 32..32 NOT written after 3 tries",
         }) {
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    }
}

TEST(Trace, RecordsWhyTheOpenFailed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    qputenv("KELM_TRACE", path.toLocal8Bit());
    {
        KelmLink link;
        // A path inside the new temporary directory that does not exist, so the open fails.
        link.SetPortName(dir.filePath(QStringLiteral("ttyUSB7")));
        EXPECT_EQ(link.OpenLink(), KelmLink::OpenFailed);
    }
    qunsetenv("KELM_TRACE");
    EXPECT_TRUE(QString::fromUtf8(TestSupport::ReadAll(path)).contains(QStringLiteral("open failed: cannot open ") + dir.filePath(QStringLiteral("ttyUSB7"))));
}

TEST(Trace, UnwritableTraceDoesNotStopTheLink)
{
    QTemporaryDir dir;
    auto sim = StartSimulator();
    // The variable is cleared before the port is even named, so only the link's construction sees
    // the directory path.
    qputenv("KELM_TRACE", dir.path().toLocal8Bit()); // a directory, not a file
    KelmLink link;
    qunsetenv("KELM_TRACE");
    link.SetPortName(sim->DevicePath());
    ASSERT_EQ(link.OpenLink(), 0);
    EXPECT_EQ(link.CheckPresence(), 0);
}

} // namespace
