/*
 * Drives the serial link over a pseudo-terminal pair. The test side reads and writes the master
 * descriptor, while the link opens the slave by its path. The sysfs tests build a fake tree under
 * a temporary folder and point the port search at it with SetSearchRoots. The last test changes
 * the KELM_PORT variable and the static default port name, and resets both before it returns so
 * that later tests see neither.
 */
#include "LinkTestSupport.h"
#include "PtyPair.h"
#include "QevPortFinder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The serial backend itself on a pseudo-terminal: the line settings, whole
// frames on the wire, the queue length, opening what is no port, and finding
// the QEV through sysfs.
namespace {

// Collects up to count bytes from the master side. It stops after 2 seconds of silence, or when
// read reports end or an error. A frame that is too short then fails the comparison instead of
// hanging the test.
QByteArray ReadMaster(int fd, int count)
{
    QByteArray bytes;
    while (bytes.size() < count) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, 2000) <= 0)
            break;
        char buffer[128];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

class Channel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.Open());
        // Only the path is given here. Each test opens the link itself, so it can write stale
        // bytes first.
        link.SetPortName(pty.SlavePath());
    }
    PtyPair pty;
    KelmLink link;
};

TEST_F(Channel, OpenSetsTheLineAndPurgesWhatWasWaiting)
{
    // The bytes written before the open must be gone afterwards, which the zero queue length
    // confirms.
    ASSERT_EQ(::write(pty.MasterFd(), "stale", 5), 5);
    ASSERT_EQ(link.OpenLink(), 0) << link.LastOpenError().toStdString();
    EXPECT_TRUE(link.LastOpenError().isEmpty());
    EXPECT_EQ(link.QueueLength(), 0);

    // The pair's own slave descriptor sees the same terminal settings.
    termios tio {};
    // The settings are read through the pair's own slave descriptor, so the check does not depend
    // on how the link holds its descriptor.
    ASSERT_EQ(tcgetattr(pty.SlaveFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B57600));
    EXPECT_EQ(cfgetispeed(&tio), speed_t(B57600));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_cflag & PARENB);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
}

TEST_F(Channel, SendsWholeFramesAndReadsOnlyWhatIsWaiting)
{
    ASSERT_EQ(link.OpenLink(), 0);
    // SendCommand returns how many bytes went onto the wire. Frame, FrameLength and FrameSum keep
    // the last frame sent.
    EXPECT_EQ(link.SendCommand("O"), 5);
    EXPECT_EQ(ReadMaster(pty.MasterFd(), 5), Bytes({ 0x02, 0x4F, 0x34, 0x46, 0x03 }));
    EXPECT_EQ(link.Frame(), Bytes({ 0x02, 0x4F, 0x34, 0x46, 0x03 }));
    EXPECT_EQ(link.FrameLength(), 5);
    EXPECT_EQ(link.FrameSum(), 0x4F);

    // An empty command sends nothing and returns 0.
    EXPECT_EQ(link.SendCommand(""), 0);
    EXPECT_EQ(link.Frame(), Bytes({ 0x02, 0x4F, 0x34, 0x46, 0x03 })); // untouched

    char buffer[50];
    EXPECT_EQ(link.ReadAvailable(buffer, 50), 0);
    ASSERT_EQ(::write(pty.MasterFd(), "abc", 3), 3);
    // The bytes take time to pass from master to slave, so the loop waits up to about 100 ms
    // before checking the count.
    for (int i = 0; i < 100 && link.QueueLength() < 3; ++i)
        usleep(1000);
    EXPECT_EQ(link.QueueLength(), 3);
    EXPECT_EQ(link.QueueLength(), 3); // asking does not consume
    EXPECT_EQ(link.ReadAvailable(buffer, 50), 3);
    EXPECT_EQ(QByteArray(buffer, 3), "abc");
    EXPECT_EQ(link.QueueLength(), 0);
}

TEST_F(Channel, ReopenAndClose)
{
    ASSERT_EQ(link.OpenLink(), 0);
    // Opening an open link again succeeds and leaves it open.
    ASSERT_EQ(link.OpenLink(), 0); // drops the held port first
    EXPECT_TRUE(link.IsOpen());
    link.CloseLink();
    EXPECT_FALSE(link.IsOpen());
    // Closing twice is allowed, and the link stays closed.
    link.CloseLink();
    EXPECT_FALSE(link.IsOpen());
    ASSERT_EQ(link.OpenLink(), 0);
    EXPECT_TRUE(link.PurgeBuffers());
}

TEST(OpenFailure, PortsThatCannotBeOpenedGiveOne)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ttyUSB9"));
    const QString directory = dir.path(); // a directory where a device is expected
    // Both a missing path and a directory fail with OpenFailed. The error text names the port in
    // each case.
    for (const QString &port : { missing, directory }) {
        KelmLink link;
        link.SetPortName(port);
        EXPECT_EQ(link.OpenLink(), KelmLink::OpenFailed) << port.toStdString();
        EXPECT_FALSE(link.IsOpen());
        EXPECT_TRUE(link.LastOpenError().contains(port)) << link.LastOpenError().toStdString();
        link.CloseLink();
    }
}

// A sysfs tree as the kernel lays it out for USB serial adapters:
// class/tty/<tty>/device -> devices/.../<usb device>/<interface>/<tty>, with
// the product string in the USB device's directory.
class FakeSysfs : public ::testing::Test {
protected:
    void AddAdapter(const QString &tty, const QByteArray &product)
    {
        // Each adapter gets its own USB device folder, numbered by the adapters counter.
        const QString usb = root.filePath(QStringLiteral("sys/devices/pci0000:00/usb1/1-%1").arg(++adapters));
        const QString ttyDevice = usb + QStringLiteral("/1-%1:1.0/%2").arg(adapters).arg(tty);
        ASSERT_TRUE(QDir().mkpath(ttyDevice));
        QFile file(usb + QStringLiteral("/product"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(product + '\n');
        const QString classDir = root.filePath(QStringLiteral("sys/class/tty/") + tty);
        ASSERT_TRUE(QDir().mkpath(classDir));
        // The device symlink in the class folder is the one a search follows from a tty to its
        // product string.
        ASSERT_TRUE(QFile::link(ttyDevice, classDir + QStringLiteral("/device")));
    }
    void AddVirtualTerminal(const QString &tty)
    {
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("sys/class/tty/") + tty)));
    }
    QString Sysfs() const { return root.filePath(QStringLiteral("sys")); }
    QString Dev() const { return root.filePath(QStringLiteral("dev")); }

    QTemporaryDir root;
    int adapters = 0;
};

// A plain terminal has no device link. A product string that has a suffix, or differs only in
// case, does not count, so only ttyUSB1 matches.
TEST_F(FakeSysfs, FindsTheAdapterWithTheExactDescription)
{
    AddVirtualTerminal(QStringLiteral("tty0"));
    AddAdapter(QStringLiteral("ttyUSB0"), "FT232R USB UART");
    AddAdapter(QStringLiteral("ttyUSB1"), "Vorn QEV - Active USB Interface");
    AddAdapter(QStringLiteral("ttyUSB2"), "Vorn QEV - Active USB Interface 2");
    EXPECT_EQ(FindPortByDescription(QString::fromLatin1(KelmLink::QevDescription), Sysfs(), Dev()),
              Dev() + QStringLiteral("/ttyUSB1"));
}

TEST_F(FakeSysfs, OtherAdaptersAloneAreNoMatch)
{
    AddAdapter(QStringLiteral("ttyUSB0"), "FT232R USB UART");
    AddAdapter(QStringLiteral("ttyUSB1"), "vorn qev - active usb interface");
    EXPECT_TRUE(FindPortByDescription(QString::fromLatin1(KelmLink::QevDescription), Sysfs(), Dev()).isEmpty());

    KelmLink link;
    link.SetSearchRoots(Sysfs(), Dev());
    // With no matching adapter the search fails, and the error text names the description it
    // looked for.
    EXPECT_EQ(link.OpenLink(), KelmLink::OpenFailed);
    EXPECT_TRUE(link.LastOpenError().contains(QString::fromLatin1(KelmLink::QevDescription)));
}

TEST_F(FakeSysfs, OpensTheFoundPortAndTalksToTheUnit)
{
    auto sim = StartSimulator();
    AddAdapter(QStringLiteral("ttyUSB0"), "Another Adapter");
    AddAdapter(QStringLiteral("ttyUSB3"), "Vorn QEV - Active USB Interface");
    ASSERT_TRUE(QDir().mkpath(Dev()));
    // The /dev entry for the found tty is a symlink to the simulator's device, so the opened port
    // reaches the simulated unit.
    ASSERT_TRUE(QFile::link(sim->DevicePath(), Dev() + QStringLiteral("/ttyUSB3")));

    KelmLink link;
    link.SetSearchRoots(Sysfs(), Dev());
    ASSERT_EQ(link.OpenLink(), 0) << link.LastOpenError().toStdString();
    EXPECT_EQ(link.PortName(), Dev() + QStringLiteral("/ttyUSB3"));
    EXPECT_EQ(link.CheckPresence(), 0);
}

TEST_F(FakeSysfs, NamedPortSkipsTheSearch)
{
    auto sim = StartSimulator();
    // This adapter has no entry under Dev(), so opening it would fail. The opens below succeed
    // only because the named port is used without searching.
    AddAdapter(QStringLiteral("ttyUSB0"), "Vorn QEV - Active USB Interface"); // would not open

    qputenv("KELM_PORT", sim->DevicePath().toLocal8Bit());
    KelmLink fromEnvironment;
    fromEnvironment.SetSearchRoots(Sysfs(), Dev());
    EXPECT_EQ(fromEnvironment.OpenLink(), 0) << fromEnvironment.LastOpenError().toStdString();
    fromEnvironment.CloseLink();
    // The variable is removed before the next link, so the second open can only come from the
    // default port name.
    qunsetenv("KELM_PORT");

    KelmLink::SetDefaultPortName(sim->DevicePath());
    KelmLink fromDefault;
    fromDefault.SetSearchRoots(Sysfs(), Dev());
    EXPECT_EQ(fromDefault.OpenLink(), 0) << fromDefault.LastOpenError().toStdString();
    EXPECT_EQ(fromDefault.PortName(), sim->DevicePath());
    // The default port name is static and shared by every KelmLink, so it is cleared for the tests
    // that follow.
    KelmLink::SetDefaultPortName(QString());
}

} // namespace
