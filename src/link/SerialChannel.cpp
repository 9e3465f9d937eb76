#include "SerialChannel.h"

#include <QFile>

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int BaudRate = 57600;

// Bytes the kernel holds for the port that the serial backend has not taken yet.
int KernelQueueLength(QSerialPort &port)
{
    int count = 0;
    if (ioctl(int(port.handle()), FIONREAD, &count) != 0)
        return 0;
    return count;
}

} // namespace

SerialChannel::SerialChannel(const QString &portName)
{
    m_port.setPortName(portName);
}

SerialChannel::~SerialChannel()
{
    Close();
}

LinkChannel::OpenResult SerialChannel::Open()
{
    m_denied = false;
    if (!m_port.open(QIODevice::ReadWrite)) {
        // Tell a locked or busy port from one the user may not use at all.
        const QByteArray path = QFile::encodeName(m_port.portName());
        m_denied = m_port.error() == QSerialPort::PermissionError && ::access(path.constData(), R_OK | W_OK) != 0
            && errno == EACCES;
        return OpenResult::CannotOpen;
    }
    if (!ApplyLineSettings())
        return OpenResult::LineSettings;
    RequestLowLatency();
    return OpenResult::Opened;
}

bool SerialChannel::ApplyLineSettings()
{
    // Each setting is tried whatever the earlier ones gave.
    const bool baud = m_port.setBaudRate(BaudRate);
    const bool characteristics = m_port.setDataBits(QSerialPort::Data8)
        & m_port.setStopBits(QSerialPort::TwoStop)
        & m_port.setParity(QSerialPort::NoParity);
    const bool flow = m_port.setFlowControl(QSerialPort::NoFlowControl);
    bool dtr = m_port.setDataTerminalReady(false);
    if (!dtr) {
        // A pseudo-terminal has no modem-control lines, so there is no DTR to clear.
        int lines = 0;
        dtr = ioctl(int(m_port.handle()), TIOCMGET, &lines) != 0 && errno == ENOTTY;
        if (dtr)
            m_port.clearError();
    }
    return baud && characteristics && flow && dtr;
}

void SerialChannel::RequestLowLatency()
{
    // FTDI adapters otherwise hold a short reply back for their latency timer.
    // Ports that do not know the request are left as they are.
    serial_struct serial {};
    const int fd = int(m_port.handle());
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
}

void SerialChannel::Close()
{
    if (!m_port.isOpen())
        return;
    m_port.clear(QSerialPort::Input);
    m_port.close();
}

int SerialChannel::QueueLength()
{
    if (!m_port.isOpen())
        return 0;
    return int(m_port.bytesAvailable()) + KernelQueueLength(m_port);
}

bool SerialChannel::Purge()
{
    return m_port.clear(QSerialPort::AllDirections);
}
