/*
 * Checks how the link's reply wait ends on a bare line whose far end a scripted clock writes in
 * virtual time. A wait ends by reaching the awaited count, by a quiet spell or timeout, or by
 * cutting an overlong reply. The tests also check what stays queued afterward.
 */
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A link on a bare line whose far end is written by a scripted clock.
class ReplyWait : public ScriptedLineTest {};

// expected is the awaited payload length (an ACK counts as one), and result is what ReceiveReply
// returns, 0 when the reply is not taken.
struct WaitCase {
    const char *name;
    std::vector<Arrival> script;
    int timeoutMs;
    int expected;
    int result;
    QByteArray payload;
    int endMs; // fake time when the wait ended
};

TEST_F(ReplyWait, EndsByTargetSilenceOrTimeout)
{
    // The digits 6 and 7 are the hex sum of the payload bytes: 0x30 + 0x37 = 0x67.
    const QByteArray frame07 = Bytes({ 0x02, 0x30, 0x37, 0x36, 0x37, 0x03 });
    std::vector<Arrival> dripped;
    for (int i = 0; i < frame07.size(); ++i)
        dripped.push_back({ 200 * i + 10, frame07.mid(i, 1) });
    // 56 payload characters plus STX, two checksum digits and ETX make 60 bytes.
    const QByteArray sixty = KelmLink::BuildFrame(QByteArray(56, '0'));

    const WaitCase cases[] = {
        { "ACK after 20 ms ends the wait at once", { { 20, Bytes({ 0x06 }) } }, 350, 1, 1, Bytes({ 0x06 }), 20 },
        { "nothing: the timeout", {}, 250, 1, 0, {}, 250 },
        { "nothing: the longer timeout", {}, 350, 1, 0, {}, 350 },
        { "framed 07", { { 5, frame07 } }, 250, 2, 2, "07", 5 },
        { "wrong checksum digits", { { 5, Bytes({ 0x02, 0x30, 0x37, 0x36, 0x38, 0x03 }) } }, 250, 2, 0, {}, 5 },
        { "empty payload", { { 5, Bytes({ 0x02, 0x30, 0x30, 0x03 }) } }, 250, 2, 0, {}, 255 },
        { "bytes 200 ms apart outlast the timeout", dripped, 250, 2, 2, "07", 1010 },
        { "two bytes when one was awaited", { { 10, Bytes({ 0x06, 0x06 }) } }, 250, 1, 0, {}, 260 },
        { "a late second byte slides the deadline", { { 10, Bytes({ 0x02 }) }, { 240, Bytes({ 0x03 }) } }, 250, 2, 0, {}, 490 },
        { "60 bytes are cut at 50", { { 5, sixty } }, 250, 56, 0, {}, 5 },
    };
    for (const WaitCase &c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.script);
        char reply[KelmLink::ReplyAreaSize] = {};
        EXPECT_EQ(link->ReceiveReply(reply, c.timeoutMs, c.expected), c.result);
        EXPECT_EQ(QByteArray(reply, c.payload.size()), c.payload);
        EXPECT_EQ(clock->ElapsedMs(), c.endMs);
    }
}

TEST_F(ReplyWait, BytesBeyondFiftyStayQueuedUntilTheNextCommand)
{
    Open({ { 5, KelmLink::BuildFrame(QByteArray(56, '0')) } });
    char reply[KelmLink::ReplyAreaSize];
    EXPECT_EQ(link->ReceiveReply(reply, 250, 56), 0);
    // The reply area took 50 of the 60 bytes, leaving 10 queued, which SendCommand clears.
    EXPECT_EQ(link->QueueLength(), 10);
    link->SendCommand("O");
    EXPECT_EQ(link->QueueLength(), 0);
}

TEST(ReplyWaitClosed, ClosedLinkWaitsOutTheTimeout)
{
    auto clock = std::make_shared<ScriptedClock>(nullptr, std::vector<Arrival>());
    KelmLink link(clock);
    char reply[KelmLink::ReplyAreaSize];
    EXPECT_EQ(link.ReceiveReply(reply, 350, 1), 0);
    EXPECT_EQ(clock->ElapsedMs(), 350);
}

} // namespace
