/*
 * Answers the line questions for Linux, where both kinds exist.
 */
#include "TestLine.h"

std::vector<SimLineKind> SimLineKinds()
{
    return { SimLineKind::PseudoTerminal, SimLineKind::Pipe };
}

SimLineKind DefaultSimLineKind()
{
    return SimLineKind::PseudoTerminal;
}

std::unique_ptr<SimLine> NewSimLine(SimLineKind kind)
{
    // Any kind but Pipe gets a pseudo-terminal line.
    return kind == SimLineKind::Pipe ? NewTestPipeLine() : PseudoTerminalLine();
}
