/*
 * One file-scope sig_atomic_t flag is set by a C-linkage handler for SIGINT and SIGTERM.
 * InterruptionCatcher installs the handler, clears the flag and puts back the earlier handlers.
 */
#include "Interruption.h"

namespace {
volatile std::sig_atomic_t interruptionRequested = 0;

extern "C" void RequestInterruption(int)
{
    interruptionRequested = 1;
}
}

InterruptionCatcher::InterruptionCatcher()
{
    // The flag is cleared on construction, so an earlier request does not end the new command.
    interruptionRequested = 0;
    m_previousInterrupt = std::signal(SIGINT, RequestInterruption);
    m_previousTerminate = std::signal(SIGTERM, RequestInterruption);
}

InterruptionCatcher::~InterruptionCatcher()
{
    // SIG_ERR means installing failed, so the default action is put back instead.
    std::signal(SIGINT, m_previousInterrupt == SIG_ERR ? SIG_DFL : m_previousInterrupt);
    std::signal(SIGTERM, m_previousTerminate == SIG_ERR ? SIG_DFL : m_previousTerminate);
}

const volatile std::sig_atomic_t *InterruptionCatcher::Flag() const
{
    // Every catcher hands out the same single flag.
    return &interruptionRequested;
}
