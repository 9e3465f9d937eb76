/*
 * Drives the QEV's serial port through QSerialPort at 57600 baud, with eight data bits, two stop
 * bits, no parity, no flow control and DTR held low. Open sorts a failed open into denied access
 * or a port in use, recording errno and the owning group for messages. A port whose settings fail
 * stays open until Close.
 */
#include "SerialChannel.h"

#include "SerialPlatform.h"

#include <cerrno>

namespace {

constexpr int BaudRate = 57600;

} // namespace

SerialChannel::SerialChannel(const QString &portName)
    : m_portName(portName)
{
    m_port.setPortName(portName);
}

SerialChannel::~SerialChannel()
{
    Close();
}

LinkChannel::OpenResult SerialChannel::Open()
{
    m_ownerGroup.clear();
    // errno is cleared first, so the value read after a failed open comes from that open.
    errno = 0;
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_errorNumber = errno;
        // Tell a locked or busy port from one the user may not use at all.
        const bool refused = m_port.error() == QSerialPort::PermissionError;
        m_denied = refused && SerialPlatform::AccessDenied(m_portName, &m_ownerGroup);
        // A permission refusal that the platform check does not put down to access rights is taken
        // as another program holding the port.
        m_inUse = refused && !m_denied;
        return OpenResult::CannotOpen;
    }
    m_denied = false;
    m_inUse = false;
    m_errorNumber = 0;
    if (!ApplyLineSettings())
        return OpenResult::LineSettings;
    SerialPlatform::RequestLowLatency(m_port);
    return OpenResult::Opened;
}

bool SerialChannel::AccessDenied(QString &ownerGroup) const
{
    ownerGroup = m_ownerGroup;
    return m_denied;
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
        dtr = SerialPlatform::HasNoModemLines(m_port);
        if (dtr)
            m_port.clearError();
    }
    return baud && characteristics && flow && dtr;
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
    return int(m_port.bytesAvailable()) + SerialPlatform::SystemQueueLength(m_port);
}

bool SerialChannel::Purge()
{
    return m_port.clear(QSerialPort::AllDirections);
}
