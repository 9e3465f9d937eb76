/*
 * Passes bytes between the link and a simulated unit in the same process through two queues under
 * one mutex. One condition variable wakes every waiter on a write, a hang-up or a stop. Each side
 * writes into the other side's queue and takes from its own, so Write(Link) feeds Take(Unit). A
 * named registry of weak pointers lets a link find the pipe by port name, while only the pipe's
 * holders keep it alive.
 */
#include "BytePipe.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex s_registryMutex;
// Weak pointers mean a pipe whose last owner let it go is found as null. Its entry is purged on
// the next Register, and registering a name again replaces the earlier pipe.
QHash<QString, std::weak_ptr<BytePipe>> s_registry;

} // namespace

bool BytePipe::Write(Side from, QByteArrayView bytes)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_hungUp)
            return false;
        // Bytes written by the link land in the unit's queue, and the other way round.
        Queue(from == Side::Link ? Side::Unit : Side::Link).append(bytes);
    }
    m_changed.notify_all();
    return true;
}

QByteArray BytePipe::Take(Side to, qsizetype maximum)
{
    std::lock_guard lock(m_mutex);
    QByteArray &queue = Queue(to);
    const QByteArray taken = queue.left(maximum);
    queue.remove(0, taken.size());
    return taken;
}

qsizetype BytePipe::Available(Side to) const
{
    std::lock_guard lock(m_mutex);
    return Queue(to).size();
}

bool BytePipe::WaitForBytes(Side to, std::chrono::milliseconds span)
{
    std::unique_lock lock(m_mutex);
    const auto ready = [&] { return !Queue(to).isEmpty() || m_hungUp || m_stopped; };
    if (span.count() < 0)
        m_changed.wait(lock, ready);
    else
        m_changed.wait_for(lock, span, ready);
    // A wake by hang-up or stop with an empty queue, or an expired span, yields false, so callers
    // cannot take a wake for data.
    return !Queue(to).isEmpty();
}

void BytePipe::Clear(Side to)
{
    std::lock_guard lock(m_mutex);
    Queue(to).clear();
}

void BytePipe::HangUp()
{
    {
        std::lock_guard lock(m_mutex);
        m_hungUp = true;
        m_toLink.clear();
        m_toUnit.clear();
    }
    m_changed.notify_all();
}

bool BytePipe::IsHungUp() const
{
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

void BytePipe::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

bool BytePipe::IsStopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

bool BytePipe::Pause(std::chrono::nanoseconds span)
{
    std::unique_lock lock(m_mutex);
    // wait_for returns true when the stop predicate held, so the negation reports a full sleep.
    return !m_changed.wait_for(lock, span, [&] { return m_stopped; });
}

std::shared_ptr<BytePipe> BytePipe::Register(const QString &name)
{
    auto pipe = std::make_shared<BytePipe>();
    QMutexLocker lock(&s_registryMutex);
    s_registry.removeIf([](const auto &entry) { return entry.value().expired(); });
    s_registry.insert(name, pipe);
    return pipe;
}

std::shared_ptr<BytePipe> BytePipe::Find(const QString &name)
{
    QMutexLocker lock(&s_registryMutex);
    return s_registry.value(name).lock();
}
