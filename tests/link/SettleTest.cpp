#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// What happens between a try that did not get its awaited reply and the next
// command, on a bare line whose far end a scripted clock writes.
class Settle : public ScriptedLineTest {};

QByteArray BlockReply(char digit)
{
    return KelmLink::BuildFrame(QByteArray(32, digit));
}

// The first block's reply comes at 262 ms, just after its 250 ms wait; the
// retry's own reply comes too. Taken as it comes, the late one would answer
// the retry and the retry's the second block, which would then hold the first
// block's bytes.
TEST_F(Settle, ALateReplyIsNeverTakenForTheNextCommand)
{
    Open({ { 262, BlockReply('1') }, { 520, BlockReply('1') }, { 530, BlockReply('2') } });
    std::array<quint8, 256> image {};
    EXPECT_EQ(link->ReadBlock(image, 0, 31), 0);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(image[size_t(i)], i < 16 ? 0x11 : 0x22) << "byte " << i;
    // The retry went out when the line had been quiet for 250 ms after the late reply.
    EXPECT_EQ(clock->ElapsedMs(), 530);
    EXPECT_EQ(link->FailedTries(), 1);
}

struct EndingCase {
    const char *name;
    std::vector<Arrival> script;
    std::function<void(KelmLink &)> first;
    int nextAtMs; // fake time when the next command went out
};

TEST_F(Settle, OnlyATryWithoutItsReplyHoldsTheNextCommandBack)
{
    const auto exchange = [](int expected) {
        return [expected](KelmLink &link) {
            char reply[KelmLink::ReplyAreaSize];
            link.Exchange("R00F001", reply, 250, expected);
        };
    };
    const auto presence = [](KelmLink &link) { link.CheckPresence(); };
    const auto writeOne = [](KelmLink &link) {
        const std::array<quint8, 256> image {};
        link.WriteBlock(image, 0, 0);
    };
    std::vector<Arrival> endless;
    for (int at = 300; at <= 3000; at += 100)
        endless.push_back({ at, "?" });

    const EndingCase cases[] = {
        { "its framed reply: at once", { { 20, KelmLink::BuildFrame("07") } }, exchange(2), 20 },
        { "ACK to a write: at once", { { 20, Bytes({ 0x06 }) } }, writeOne, 20 },
        { "ACK to presence: at once", { { 20, Bytes({ 0x06 }) } }, presence, 20 },
        { "NAK to presence: 250 ms of quiet", { { 20, Bytes({ 0x15 }) } }, presence, 270 },
        { "nothing: 250 ms of quiet after the timeout", {}, exchange(2), 500 },
        { "bad checksum", { { 10, Bytes({ 0x02, 0x30, 0x37, 0x36, 0x38, 0x03 }) } }, exchange(2), 260 },
        { "a frame of the wrong length", { { 10, KelmLink::BuildFrame("0712") } }, exchange(2), 510 },
        { "a late reply restarts the quiet time", { { 400, KelmLink::BuildFrame("07") } }, exchange(2), 650 },
        { "a line that never falls quiet: given up after two seconds", endless, exchange(2), 2250 },
    };
    for (const EndingCase &c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.script);
        c.first(*link);
        link->SendCommand("O");
        EXPECT_EQ(clock->ElapsedMs(), c.nextAtMs);
        // Whatever came meanwhile was cleared before the command went out.
        EXPECT_EQ(link->QueueLength(), 0);
    }
}

} // namespace
