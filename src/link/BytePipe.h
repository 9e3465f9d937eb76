#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// A line between the link and a simulated unit in this same process, in place
// of a serial port: one byte queue each way. A reader waiting for bytes
// blocks on a condition variable, so neither side spins. It works the same on
// every system, so --demo needs no pseudo-terminal.
class BytePipe {
public:
    enum class Side { Link, Unit };

    // Appends bytes for the other side to read; false once the line is hung up.
    bool Write(Side from, QByteArrayView bytes);
    // Takes up to maximum of the bytes waiting for this side.
    QByteArray Take(Side to, qsizetype maximum);
    qsizetype Available(Side to) const;
    // Blocks until bytes wait for this side, the line is hung up or stopped,
    // or the span has passed (a negative span waits without end). True when
    // bytes wait.
    bool WaitForBytes(Side to, std::chrono::milliseconds span);
    void Clear(Side to);

    // The unit's side hangs up: writes fail from now on, waiters wake.
    void HangUp();
    bool IsHungUp() const;
    // Asks the unit's side to stop serving: its waits and pauses end at once.
    void Stop();
    bool IsStopped() const;
    // Sleeps the span unless asked to stop; false when stopped.
    bool Pause(std::chrono::nanoseconds span);

    // Pipes are found by name, as a serial port is by its path: a link whose
    // port is a registered name opens the pipe instead. The registry does
    // not keep a pipe alive.
    static std::shared_ptr<BytePipe> Register(const QString &name);
    static std::shared_ptr<BytePipe> Find(const QString &name);

private:
    QByteArray &Queue(Side to) { return to == Side::Link ? m_toLink : m_toUnit; }
    const QByteArray &Queue(Side to) const { return to == Side::Link ? m_toLink : m_toUnit; }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArray m_toLink;
    QByteArray m_toUnit;
    bool m_hungUp = false;
    bool m_stopped = false;
};
