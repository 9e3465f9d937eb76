#include "SimLine.h"

#include "PtyPair.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

class PtyLine final : public SimLine {
public:
    // Only the stop pipe is closed here; the pseudo-terminal belongs to m_pty.
    ~PtyLine() override
    {
        for (int fd : m_stopPipe) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    bool Open(QString *error) override
    {
        // The stop pipe is made once and reused by a later Open. Its non-blocking ends keep Stop's
        // write from ever blocking, which matters in a signal handler.
        if (m_stopPipe[0] < 0 && pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            if (error)
                *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        return m_pty.Open(error);
    }

    QString Name() const override { return m_pty.SlavePath(); }
    bool IsOpen() const override { return m_pty.IsOpen(); }

    int Receive(char *buffer, int size) override
    {
        while (m_pty.IsOpen()) {
            // Waits without a timeout on the master side and the stop pipe together.
            pollfd fds[2] = { { m_pty.MasterFd(), POLLIN, 0 }, { m_stopPipe[0], POLLIN, 0 } };
            if (poll(fds, 2, -1) < 0) {
                // A signal that interrupts poll only restarts the wait.
                if (errno == EINTR)
                    continue;
                return 0;
            }
            // Nothing ever reads the stop byte, so once Stop has run, every later Receive and
            // Pause returns at once.
            if (fds[1].revents)
                return 0;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(m_pty.MasterFd(), buffer, size_t(size));
                // A read of 0 bytes or an error goes round the loop again while the
                // pseudo-terminal is open.
                if (n > 0)
                    return int(n);
            }
        }
        return 0;
    }

    bool Send(QByteArrayView bytes) override
    {
        return ::write(m_pty.MasterFd(), bytes.data(), size_t(bytes.size())) >= 0;
    }

    int ReceiveWaiting(char *buffer, int size) override
    {
        pollfd fd { m_pty.MasterFd(), POLLIN, 0 };
        // A zero timeout makes poll only look at what is already waiting.
        if (!m_pty.IsOpen() || poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN))
            return 0;
        const ssize_t n = ::read(m_pty.MasterFd(), buffer, size_t(size));
        return n > 0 ? int(n) : 0;
    }

    bool Pause(std::chrono::nanoseconds span) override
    {
        // Splits the span for timespec: 1.5 s gives 1 second and 500000000 nanoseconds.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
        const timespec timeout { time_t(seconds.count()), long((span - seconds).count()) };
        pollfd stop { m_stopPipe[0], POLLIN, 0 };
        // 0 means the timeout ran out with no stop byte. A stop or an error gives false.
        return ppoll(&stop, 1, &timeout, nullptr) == 0;
    }

    void Stop() override
    {
        if (m_stopPipe[1] >= 0) {
            const char byte = 1;
            // write is async-signal-safe, so Stop can run from a handler; its result is ignored.
            [[maybe_unused]] const ssize_t written = ::write(m_stopPipe[1], &byte, 1);
        }
    }

    // After closing, IsOpen reports false and Receive's loop ends.
    void HangUp() override { m_pty.Close(); }

private:
    PtyPair m_pty;
    int m_stopPipe[2] = { -1, -1 };
};

} // namespace

std::unique_ptr<SimLine> PseudoTerminalLine()
{
    return std::make_unique<PtyLine>();
}
