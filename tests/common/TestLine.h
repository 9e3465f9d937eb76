#pragma once

#include "SimLine.h"

#include <memory>
#include <ostream>
#include <vector>

// The lines on which a simulated unit in this process can serve a link: a
// pseudo-terminal, which the link opens as a serial port, or the in-memory
// pipe of --demo. Windows has no pseudo-terminals, so there every such test
// runs on the pipe; on Linux a test whose subject is not the line runs on the
// pseudo-terminal, so the serial backend is exercised along the way. The
// choice lives in TestLineLinux.cpp and TestLineWindows.cpp.
enum class SimLineKind { PseudoTerminal, Pipe };
void PrintTo(SimLineKind kind, std::ostream *out);
const char *LineKindName(SimLineKind kind);

// Every kind of line this system has, for tests run over each.
std::vector<SimLineKind> SimLineKinds();
// The line for tests whose subject is not the line itself.
SimLineKind DefaultSimLineKind();
// A new line of the kind, not yet opened; a pipe gets a name no other line of
// the process has.
std::unique_ptr<SimLine> NewSimLine(SimLineKind kind = DefaultSimLineKind());
// A pipe line under a fresh name (every system).
std::unique_ptr<SimLine> NewTestPipeLine();
