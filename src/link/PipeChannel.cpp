/*
 * Presents the link side of an in-process BytePipe as a QIODevice, so the reply wait and reads
 * work on a simulated unit as on a serial port. Reads take bytes queued toward the link, writes
 * push bytes from the link side, and waiting blocks in the pipe until bytes arrive. Opening
 * refuses a pipe whose unit has hung up or stopped.
 */
#include "PipeChannel.h"

#include <cstring>

namespace {

constexpr auto ToLink = BytePipe::Side::Link;

} // namespace

PipeChannel::PipeChannel(std::shared_ptr<BytePipe> pipe)
    : m_end(std::move(pipe))
{
}

PipeChannel::~PipeChannel()
{
    Close();
}

LinkChannel::OpenResult PipeChannel::Open()
{
    // The simulated unit is gone: as a serial port whose device was unplugged.
    if (m_end.Pipe().IsHungUp() || m_end.Pipe().IsStopped()) {
        m_end.setErrorString(QStringLiteral("the simulated unit has hung up"));
        return OpenResult::CannotOpen;
    }
    m_end.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    return OpenResult::Opened;
}

void PipeChannel::Close()
{
    if (!m_end.isOpen())
        return;
    // Pending replies are dropped on close, so a later open does not read bytes left from this
    // session.
    m_end.Pipe().Clear(ToLink);
    m_end.close();
}

int PipeChannel::QueueLength()
{
    return int(m_end.bytesAvailable());
}

bool PipeChannel::Purge()
{
    m_end.Pipe().Clear(ToLink);
    return true;
}

qint64 PipeChannel::End::bytesAvailable() const
{
    // Counts the bytes still in the pipe plus any that QIODevice itself holds.
    return m_pipe->Available(ToLink) + QIODevice::bytesAvailable();
}

bool PipeChannel::End::waitForReadyRead(int msecs)
{
    return m_pipe->WaitForBytes(ToLink, std::chrono::milliseconds(msecs));
}

qint64 PipeChannel::End::readData(char *data, qint64 maxSize)
{
    const QByteArray bytes = m_pipe->Take(ToLink, maxSize);
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return bytes.size();
}

qint64 PipeChannel::End::writeData(const char *data, qint64 size)
{
    if (!m_pipe->Write(BytePipe::Side::Link, QByteArrayView(data, size))) {
        setErrorString(QStringLiteral("the simulated unit has hung up"));
        return -1;
    }
    return size;
}
