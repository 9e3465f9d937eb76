#include "SimProcess.h"

#include <cstdio>

int RunSimulator(SimOptions, const char *programName)
{
    // The simulator's line is a pseudo-terminal, which Windows does not have;
    // the editor's --demo serves the same simulated unit inside the program.
    std::fprintf(stderr, "%s: the simulator needs a pseudo-terminal, which Windows does not have; "
                         "kelm-programmer --demo has the same simulated unit inside it\n",
                 programName);
    return 1;
}
