/*
 * Names line kinds for test output and makes pipe lines under names that no other pipe of the
 * process shares.
 */
#include "TestLine.h"

#include <atomic>

const char *LineKindName(SimLineKind kind)
{
    return kind == SimLineKind::Pipe ? "Pipe" : "PseudoTerminal";
}

void PrintTo(SimLineKind kind, std::ostream *out)
{
    *out << LineKindName(kind);
}

std::unique_ptr<SimLine> NewTestPipeLine()
{
    // The counter is atomic, so threads still get distinct numbers; the first pipe is test-pipe-1.
    static std::atomic<int> count { 0 };
    return PipeLine(QStringLiteral("test-pipe-%1").arg(++count));
}
