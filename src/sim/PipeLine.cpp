/*
 * A SimLine over an in-process BytePipe. Open registers the pipe under the line's name. Receive
 * blocks on the unit's side of the pipe until bytes, a stop or a hang-up come. Except Stop, every
 * member dereferences the pipe, so Open must run first.
 */
#include "SimLine.h"

#include "BytePipe.h"

#include <algorithm>

namespace {

constexpr auto ToUnit = BytePipe::Side::Unit;

class BytePipeLine final : public SimLine {
public:
    explicit BytePipeLine(QString name) : m_name(std::move(name)) {}

    // Registering cannot fail here, so the error text is never set.
    bool Open(QString *) override
    {
        m_pipe = BytePipe::Register(m_name);
        return true;
    }
    QString Name() const override { return m_name; }
    // Open from Open until HangUp; false before Open, when there is no pipe.
    bool IsOpen() const override { return m_pipe && !m_pipe->IsHungUp(); }

    int Receive(char *buffer, int size) override
    {
        // The wait ends only with bytes, a hang-up or a stop.
        for (;;) {
            // A wake that leaves nothing to take loops back and waits again.
            m_pipe->WaitForBytes(ToUnit, std::chrono::milliseconds(-1));
            if (m_pipe->IsStopped() || m_pipe->IsHungUp())
                return 0;
            // Take returns at most `size` bytes, so the copy stays within the buffer.
            const QByteArray bytes = m_pipe->Take(ToUnit, size);
            if (!bytes.isEmpty()) {
                std::copy(bytes.begin(), bytes.end(), buffer);
                return int(bytes.size());
            }
        }
    }

    int ReceiveWaiting(char *buffer, int size) override
    {
        const QByteArray bytes = m_pipe->Take(ToUnit, size);
        std::copy(bytes.begin(), bytes.end(), buffer);
        return int(bytes.size());
    }

    bool Send(QByteArrayView bytes) override { return m_pipe->Write(BytePipe::Side::Unit, bytes); }
    bool Pause(std::chrono::nanoseconds span) override { return m_pipe->Pause(span); }

    void Stop() override
    {
        // Stop may run before Open, hence the check that the other members skip.
        if (m_pipe)
            m_pipe->Stop();
    }

    void HangUp() override { m_pipe->HangUp(); }

private:
    QString m_name;
    std::shared_ptr<BytePipe> m_pipe;
};

} // namespace

std::unique_ptr<SimLine> PipeLine(const QString &name)
{
    return std::make_unique<BytePipeLine>(name);
}
