/*
 * Answers the line questions for Windows, where only the pipe exists.
 */
#include "TestLine.h"

#include <gtest/gtest.h>

std::vector<SimLineKind> SimLineKinds()
{
    return { SimLineKind::Pipe };
}

SimLineKind DefaultSimLineKind()
{
    return SimLineKind::Pipe;
}

std::unique_ptr<SimLine> NewSimLine(SimLineKind kind)
{
    // A pseudo-terminal request is recorded as a failure, yet the test still gets a pipe and goes
    // on.
    EXPECT_EQ(kind, SimLineKind::Pipe) << "Windows has no pseudo-terminals";
    return NewTestPipeLine();
}
