#pragma once

#include <csignal>

// While one lives, SIGINT and SIGTERM only raise a flag that the device
// commands look at between blocks, so a command ends after the block in
// flight and says what state it left the unit in. The handlers before it
// come back when it ends.
class InterruptionCatcher
{
public:
    InterruptionCatcher();
    ~InterruptionCatcher();
    InterruptionCatcher(const InterruptionCatcher &) = delete;
    InterruptionCatcher &operator=(const InterruptionCatcher &) = delete;

    const volatile std::sig_atomic_t *Flag() const;

private:
    using Handler = void (*)(int);
    Handler m_previousInterrupt;
    Handler m_previousTerminate;
};
