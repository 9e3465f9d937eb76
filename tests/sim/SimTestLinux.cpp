/*
 * Starts kelm-sim as a process and reads the pseudo-terminal path it prints as its first line. It
 * then opens that device through KelmLink, checks presence and queries the version, where each
 * call returns 0 on success. After that it sends SIGTERM and expects a normal exit with code 0.
 * The version comes back padded with blanks to 11 characters.
 */
#include "KelmLink.h"
#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// kelm-sim as a process serves a pseudo-terminal, which only Linux has.
TEST(SimProcess, PrintsItsDeviceServesAndStopsOnSigterm)
{
    QProcess sim;
    sim.start(TestSupport::BinPath(QStringLiteral("kelm-sim")), { QStringLiteral("--qev-version"), QStringLiteral("PROC 1") });
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/pts/"))) << device.toStdString();

    KelmLink link;
    link.SetPortName(device);
    ASSERT_EQ(link.OpenLink(), 0) << link.LastOpenError().toStdString();
    EXPECT_EQ(link.CheckPresence(), 0);
    QByteArray version;
    EXPECT_EQ(link.QueryVersion(version), 0);
    EXPECT_EQ(version, "PROC 1     ");
    link.CloseLink();

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
}

} // namespace
