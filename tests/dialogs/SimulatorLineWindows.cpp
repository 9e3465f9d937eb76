#include "DialogTestSupport.h"
#include "SimLine.h"

#include <atomic>

// Windows has no pseudo-terminals; the pipe of --demo, one name per simulator.
std::unique_ptr<SimLine> SimulatorLine()
{
    static std::atomic<int> count {0};
    return PipeLine(QStringLiteral("dialogs-test-%1").arg(++count));
}
