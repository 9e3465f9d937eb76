/*
 * Supplies the simulator line for dialog tests through a pseudo-terminal.
 */
#include "DialogTestSupport.h"
#include "SimLine.h"

std::unique_ptr<SimLine> SimulatorLine()
{
    return PseudoTerminalLine();
}
