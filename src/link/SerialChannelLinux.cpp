#include "SerialChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int BaudRate = 57600;

// Qt's serial port on the tty, with low latency where the adapter knows it.
class SerialChannel final : public LinkChannel {
public:
    explicit SerialChannel(const QString &portName);
    ~SerialChannel() override;

    OpenResult Open() override;
    void Close() override;
    QIODevice &Device() override { return m_port; }
    int QueueLength() override;
    bool Purge() override;
    QString ErrorString() const override { return m_port.errorString(); }
    bool AccessDenied(QString &ownerGroup) const override;
    bool InUse() const override { return m_inUse; }
    int ErrorNumber() const override { return m_errorNumber; }

private:
    bool ApplyLineSettings();

    // As given: the port's own portName() drops the folder of a device path.
    QString m_portName;
    QSerialPort m_port;
    bool m_denied = false;
    bool m_inUse = false;
    int m_errorNumber = 0;
    QString m_ownerGroup;
};

// Bytes the system holds for the port that Qt has not taken yet.
int SystemQueueLength(QSerialPort &port)
{
    int count = 0;
    if (ioctl(int(port.handle()), FIONREAD, &count) != 0)
        return 0;
    return count;
}

// True when the port has no modem-control lines (a pseudo-terminal), so that
// a refused DTR setting is no fault.
bool HasNoModemLines(QSerialPort &port)
{
    int lines = 0;
    return ioctl(int(port.handle()), TIOCMGET, &lines) != 0 && errno == ENOTTY;
}

// Asks an FTDI adapter not to hold short replies back for its latency timer.
// Ports that do not know the request are left as they are.
void RequestLowLatency(QSerialPort &port)
{
    serial_struct serial {};
    const int fd = int(port.handle());
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
}

// After a refused open: true when the user may not use the port at all (as
// against a port another program holds), with the group that owns it.
bool UserMayNotUse(const QString &portName, QString *ownerGroup)
{
    const QByteArray path = QFile::encodeName(portName);
    if (::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return false;
    *ownerGroup = QFileInfo(portName).group();
    return true;
}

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
    errno = 0;
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_errorNumber = errno;
        // Tell a locked or busy port from one the user may not use at all.
        const bool refused = m_port.error() == QSerialPort::PermissionError;
        m_denied = refused && UserMayNotUse(m_portName, &m_ownerGroup);
        m_inUse = refused && !m_denied;
        return OpenResult::CannotOpen;
    }
    m_denied = false;
    m_inUse = false;
    m_errorNumber = 0;
    if (!ApplyLineSettings())
        return OpenResult::LineSettings;
    RequestLowLatency(m_port);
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
        dtr = HasNoModemLines(m_port);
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
    return int(m_port.bytesAvailable()) + SystemQueueLength(m_port);
}

bool SerialChannel::Purge()
{
    return m_port.clear(QSerialPort::AllDirections);
}

} // namespace

std::unique_ptr<LinkChannel> MakeSerialChannel(const QString &portName)
{
    return std::make_unique<SerialChannel>(portName);
}
