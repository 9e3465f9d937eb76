// The link on a real COM port against kelm-sim: tests/windows/run-tests.sh
// maps COM5 to the simulator's pseudo-terminal under Wine and runs each case
// against a simulator of its own, started with the fault the case names:
//   KELM_TEST_PORT    the port (COM5)
//   KELM_TEST_IMAGE   the 256 bytes the simulator was started with (--image)
//   KELM_TEST_MEMORY  the simulator's memory file (--memory-out)
// Without them each case fails: it is never run where it cannot test.
#include "KelmLink.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <chrono>

namespace {

using std::chrono::milliseconds;
using Image = std::array<quint8, 256>;

QString Setting(const char *name)
{
    return qEnvironmentVariable(name);
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Bytes(const Image &image, int first, int last)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + first, last - first + 1);
}

// The processor time this process has used, to show that a reply wait blocks
// instead of spinning.
milliseconds ProcessorTime()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](FILETIME t) { return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return milliseconds((ticks(kernel) + ticks(user)) / 10000);
}

// A span of wall-clock and processor time.
struct Span {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    milliseconds processorStart = ProcessorTime();
    long long WallMs() const
    {
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    long long ProcessorMs() const { return (ProcessorTime() - processorStart).count(); }
};

class ComPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = Setting("KELM_TEST_PORT");
        ASSERT_FALSE(port.isEmpty()) << "KELM_TEST_PORT names no port; run by tests/windows/run-tests.sh";
        link.SetPortName(port);
    }

    // The simulator's starting image.
    Image StartImage()
    {
        const QByteArray bytes = FileBytes(Setting("KELM_TEST_IMAGE"));
        Image image {};
        EXPECT_EQ(bytes.size(), 256) << "KELM_TEST_IMAGE";
        std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), 256), image.begin());
        return image;
    }

    QString port;
    KelmLink link;
};

// Another program left the port at 9600 baud, 7 data bits, even parity, one
// stop bit and hardware flow control; the link's settings replace all of it.
TEST_F(ComPort, OpenSetsTheLineWhateverItWas)
{
    const std::wstring path = L"\\\\.\\" + port.toStdWString();
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DCB other {};
    other.DCBlength = sizeof(other);
    ASSERT_TRUE(GetCommState(handle, &other));
    other.BaudRate = 9600;
    other.ByteSize = 7;
    other.Parity = EVENPARITY;
    other.StopBits = ONESTOPBIT;
    other.fOutxCtsFlow = TRUE;
    other.fRtsControl = RTS_CONTROL_HANDSHAKE;
    other.fOutX = TRUE;
    other.fInX = TRUE;
    ASSERT_TRUE(SetCommState(handle, &other));
    CloseHandle(handle);

    ASSERT_EQ(link.OpenLink(), KelmLink::Success) << link.LastOpenError().toStdString();
    link.CloseLink();

    handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "the link kept the port after closing";
    DCB dcb {};
    dcb.DCBlength = sizeof(dcb);
    ASSERT_TRUE(GetCommState(handle, &dcb));
    CloseHandle(handle);
    EXPECT_EQ(dcb.BaudRate, DWORD(57600));
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_FALSE(dcb.fOutxCtsFlow);
    EXPECT_NE(dcb.fRtsControl, DWORD(RTS_CONTROL_HANDSHAKE));
    EXPECT_FALSE(dcb.fOutX);
    EXPECT_FALSE(dcb.fInX);
}

TEST_F(ComPort, AnAbsentPortIsACleanOpenFailure)
{
    link.SetPortName(QStringLiteral("COM199"));
    const Span span;
    EXPECT_EQ(link.OpenLink(), KelmLink::OpenFailed);
    EXPECT_TRUE(link.LastOpenError().contains(QStringLiteral("COM199"))) << link.LastOpenError().toStdString();
    EXPECT_LT(span.WallMs(), 2000);
}

// The whole memory block by block, without waiting out each reply's time;
// one block written and read back, and the simulator's own memory holding it.
TEST_F(ComPort, PresenceThenReadAndWriteBlocks)
{
    ASSERT_EQ(link.OpenLink(), KelmLink::Success) << link.LastOpenError().toStdString();
    ASSERT_EQ(link.CheckPresence(), KelmLink::Success);

    const Image start = StartImage();
    Image image {};
    const Span span;
    ASSERT_EQ(link.ReadImage(image), KelmLink::Success);
    EXPECT_EQ(Bytes(image, 0, 255), Bytes(start, 0, 255));
    // Each of the 17 exchanges ends when its reply is there, not when its
    // 250 ms are up.
    EXPECT_LT(span.WallMs(), 2000);

    Image changed = image;
    for (int i = 32; i <= 47; ++i)
        changed[size_t(i)] = quint8(~changed[size_t(i)]);
    ASSERT_EQ(link.WriteBlock(changed, 32, 47), KelmLink::Success);
    Image back = image;
    ASSERT_EQ(link.ReadBlock(back, 32, 47), KelmLink::Success);
    EXPECT_EQ(Bytes(back, 32, 47), Bytes(changed, 32, 47));
    link.CloseLink();

    const QByteArray memory = FileBytes(Setting("KELM_TEST_MEMORY"));
    ASSERT_GE(memory.size(), 256) << "KELM_TEST_MEMORY";
    EXPECT_EQ(memory.left(256), Bytes(changed, 0, 255));
}

// kelm-sim --fault silent:16: the block at 16 gets no answer on any of its
// three tries. Each try waits its 250 ms, blocked in the port, not spinning;
// the blocks around it read as they are.
TEST_F(ComPort, ASilentUnitTimesOutWithoutSpinning)
{
    ASSERT_EQ(link.OpenLink(), KelmLink::Success) << link.LastOpenError().toStdString();
    const Image start = StartImage();
    Image image {};
    const Span span;
    EXPECT_EQ(link.ReadBlock(image, 16, 31), KelmLink::ReadFailed);
    EXPECT_GE(span.WallMs(), 3 * 250);
    EXPECT_LT(span.WallMs(), 3 * 250 + 2 * 2000 + 2000);
    EXPECT_LT(span.ProcessorMs(), span.WallMs() / 4) << "the reply wait used the processor";
    EXPECT_EQ(Bytes(image, 16, 31), QByteArray(16, '\0')) << "a failed block keeps its old bytes";

    ASSERT_EQ(link.ReadBlock(image, 0, 15), KelmLink::Success);
    ASSERT_EQ(link.ReadBlock(image, 32, 47), KelmLink::Success);
    EXPECT_EQ(Bytes(image, 0, 15), Bytes(start, 0, 15));
    EXPECT_EQ(Bytes(image, 32, 47), Bytes(start, 32, 47));
}

// kelm-sim --fault late:1@400: the first read's reply comes after its wait
// has ended. It must not be taken as the reply to the next try or the next
// block: each block holds its own bytes.
TEST_F(ComPort, ALateReplyIsNotTakenForTheNextCommand)
{
    ASSERT_EQ(link.OpenLink(), KelmLink::Success) << link.LastOpenError().toStdString();
    const Image start = StartImage();
    Image image {};
    ASSERT_EQ(link.ReadBlock(image, 64, 95), KelmLink::Success);
    EXPECT_EQ(Bytes(image, 64, 95), Bytes(start, 64, 95));
}

// kelm-sim --fault drip:3: every reply comes a byte at a time, 3 ms apart,
// well within its wait; each wait takes what has come and the frame is put
// together from the pieces.
TEST_F(ComPort, AReplyInPiecesIsPutTogether)
{
    ASSERT_EQ(link.OpenLink(), KelmLink::Success) << link.LastOpenError().toStdString();
    ASSERT_EQ(link.CheckPresence(), KelmLink::Success);
    const Image start = StartImage();
    Image image {};
    ASSERT_EQ(link.ReadBlock(image, 0, 47), KelmLink::Success);
    EXPECT_EQ(Bytes(image, 0, 47), Bytes(start, 0, 47));
}

} // namespace
