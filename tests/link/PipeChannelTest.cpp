/*
 * Tests the link over an in-process byte pipe that the link opens as a port by its registered
 * name, with the test writing and taking the unit's bytes directly. The cases cover purging on
 * open, framing, the receive queue, a reply wait that sleeps rather than spins, a hung-up or
 * dropped pipe, and a simulator that stops promptly in the middle of a slow reply.
 */
#include "BytePipe.h"
#include "LinkTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr auto FromUnit = BytePipe::Side::Unit;
constexpr auto ToUnit = BytePipe::Side::Unit;

// Measures only this thread's processor time, so the helper thread's sleep and the wait's idle
// time do not count.
milliseconds ThreadCpuTime()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return duration_cast<milliseconds>(seconds(t.tv_sec) + nanoseconds(t.tv_nsec));
}

// A link on a bare pipe, the test playing the unit.
class PipeChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pipe is registered under the name before the link opens it; resetting it later takes
        // the name away as a port.
        pipe = BytePipe::Register(QStringLiteral("pipe-channel-test"));
        link.SetPortName(QStringLiteral("pipe-channel-test"));
    }
    std::shared_ptr<BytePipe> pipe;
    KelmLink link;
};

TEST_F(PipeChannelTest, OpenPurgesWhatWasWaitingAndFramesReachTheUnit)
{
    // Bytes waiting before the open must be gone after it, as the zero queue length shows.
    ASSERT_TRUE(pipe->Write(FromUnit, "stale"));
    ASSERT_EQ(link.OpenLink(), 0) << link.LastOpenError().toStdString();
    EXPECT_EQ(link.PortName(), QStringLiteral("pipe-channel-test"));
    EXPECT_EQ(link.QueueLength(), 0);

    EXPECT_EQ(link.SendCommand("O"), 5);
    // STX, the payload 'O', its two checksum digits 4F and ETX make the five bytes SendCommand
    // reports.
    EXPECT_EQ(pipe->Take(ToUnit, 100), Bytes({ 0x02, 0x4F, 0x34, 0x46, 0x03 }));

    ASSERT_TRUE(pipe->Write(FromUnit, "abc"));
    EXPECT_EQ(link.QueueLength(), 3);
    EXPECT_EQ(link.QueueLength(), 3); // asking does not consume
    char buffer[50];
    EXPECT_EQ(link.ReadAvailable(buffer, 2), 2);
    EXPECT_EQ(QByteArray(buffer, 2), "ab");
    EXPECT_TRUE(link.PurgeBuffers());
    EXPECT_EQ(link.QueueLength(), 0);
    link.CloseLink();
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(PipeChannelTest, TheReplyWaitBlocksWithoutSpinningAndWakesOnTheReply)
{
    ASSERT_EQ(link.OpenLink(), 0);
    char reply[KelmLink::ReplyAreaSize];

    // Silence: the whole timeout passes asleep.
    QElapsedTimer timer;
    timer.start();
    milliseconds cpu = ThreadCpuTime();
    // Silence returns 0, and only after the full 400 ms.
    EXPECT_EQ(link.ReceiveReply(reply, 400, 1), 0);
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_LT(ThreadCpuTime() - cpu, 100ms) << "the wait spun";

    // A reply on another thread ends the wait when it comes, not at the timeout.
    std::thread unit([this] {
        std::this_thread::sleep_for(150ms);
        pipe->Write(FromUnit, QByteArray(1, char(KelmLink::ACK)));
    });
    timer.restart();
    cpu = ThreadCpuTime();
    // The lone ACK meets the one awaited byte, so the wait ends about 150 ms in.
    EXPECT_EQ(link.ReceiveReply(reply, 20000, 1), 1);
    const qint64 waited = timer.elapsed();
    unit.join();
    EXPECT_EQ(quint8(reply[0]), KelmLink::ACK);
    EXPECT_GE(waited, 140);
    EXPECT_LT(waited, 10000);
    EXPECT_LT(ThreadCpuTime() - cpu, 100ms) << "the wait spun";
}

TEST_F(PipeChannelTest, AHungUpOrVanishedUnitCannotBeOpened)
{
    ASSERT_EQ(link.OpenLink(), 0);
    // After a hang-up nothing can be sent, and a reopen fails as CannotOpen, not as a denied open.
    pipe->HangUp();
    EXPECT_EQ(link.SendText("abc"), 0);
    EXPECT_EQ(link.OpenLink(), KelmLink::OpenFailed);
    EXPECT_EQ(link.LastOpenFailure(), KelmLink::OpenFailure::CannotOpen);
    EXPECT_FALSE(link.LastOpenDenied());

    // Once the pipe is gone its name is no port at all.
    pipe.reset();
    EXPECT_EQ(link.OpenLink(), KelmLink::OpenFailed);
    EXPECT_EQ(link.LastOpenFailure(), KelmLink::OpenFailure::CannotOpen);
}

TEST(PipeServer, StopsAtOnceWhileWaitingOrPacing)
{
    // A paced simulator in the middle of a slow drip still ends without delay.
    SimOptions options;
    options.pace = true;
    // drip:5000 spaces the reply bytes 5 s apart; the 50 ms sleep puts the simulator mid-reply,
    // yet destroying it must take under 2 s.
    auto sim = StartSimulator({ QStringLiteral("drip:5000") }, options, SimLineKind::Pipe);
    KelmLink link;
    link.SetPortName(sim->DevicePath());
    ASSERT_EQ(link.OpenLink(), 0);
    EXPECT_EQ(link.SendCommand("v"), 5);
    std::this_thread::sleep_for(50ms);
    QElapsedTimer timer;
    timer.start();
    sim.reset();
    EXPECT_LT(timer.elapsed(), 2000);
}

} // namespace
