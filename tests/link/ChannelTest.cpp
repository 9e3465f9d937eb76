/*
 * Checks that a link that was never opened answers every operation with nothing or with failure,
 * and that it still spends the waits the protocol calls count on the scripted clock.
 */
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ClosedLink, EveryOperationAnswersNothing)
{
    // The clock is scripted with no arrivals, so no byte ever comes back.
    auto clock = std::make_shared<ScriptedClock>(nullptr, std::vector<Arrival>());
    KelmLink link(clock);
    char buffer[50];
    EXPECT_EQ(link.SendText("abc"), 0);
    EXPECT_EQ(link.ReadAvailable(buffer, 50), 0);
    EXPECT_EQ(link.QueueLength(), 0);
    EXPECT_FALSE(link.PurgeBuffers());
    link.CloseLink();

    quint8 image[256] = {};
    EXPECT_EQ(link.CheckPresence(), KelmLink::NoAnswer);
    QByteArray version = "old";
    EXPECT_EQ(link.QueryVersion(version), KelmLink::NoAnswer);
    // A failed version query also clears the buffer passed in.
    EXPECT_TRUE(version.isEmpty());
    EXPECT_EQ(link.ReadBlock(image, 0, 31), KelmLink::ReadFailed);
    // Nothing acknowledged the blocks, so they count as not written.
    EXPECT_EQ(link.WriteBlock(image, 0, 31), KelmLink::WriteFailed);
    // The clock adds up every wait the calls made without a port: 350 + 250 + 1500 + 1500 = 3600
    // ms.
    EXPECT_EQ(clock->ElapsedMs(), 350 + 250 + 2 * 3 * 250 + 2 * 3 * 250);
}

} // namespace
