#include "SerialChannel.h"

#include <QByteArray>
#include <QIODevice>

#include <windows.h>

#include <algorithm>

namespace {

constexpr DWORD BaudRate = 57600;
// A frame leaves in milliseconds at 57600 baud; a write still unfinished after
// a second means the adapter is gone.
constexpr DWORD WriteTimeoutMs = 1000;
constexpr DWORD ReadChunk = 512;

QString LastSystemError()
{
    return qt_error_string(int(GetLastError()));
}

// The COM port on its Win32 handle. The reply wait blocks in ReadFile with the
// port's read time-outs set so that it returns as soon as a byte is there, or
// when the wait is over: no event thread, no polling. (Qt's serial port waits
// through WaitCommEvent on an I/O completion port instead, which Wine cannot
// serve on a COM port mapped to a pseudo-terminal, the test rig's port.)
class ComPort final : public QIODevice {
public:
    ~ComPort() override { Release(); }

    // The system's error code, 0 once the port is open.
    DWORD Acquire(const QString &portName);
    void Release();
    HANDLE Handle() const { return m_handle; }
    int SystemQueueLength() const;
    bool Purge();

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_received.size() + QIODevice::bytesAvailable(); }
    bool waitForReadyRead(int msecs) override;
    using QIODevice::setErrorString;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool SetReadWait(int msecs);

    HANDLE m_handle = INVALID_HANDLE_VALUE;
    QByteArray m_received;
    // The read wait the port holds now, so that each wait sets it only when it changes.
    int m_readWaitMs = -2;
};

DWORD ComPort::Acquire(const QString &portName)
{
    // COM10 and above are reachable only through the device namespace; the
    // shorter names are too.
    const QString path = portName.startsWith(QLatin1String("\\\\.\\")) ? portName : QLatin1String("\\\\.\\") + portName;
    m_handle = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        setErrorString(qt_error_string(int(error)));
        return error;
    }
    m_received.clear();
    m_readWaitMs = -2;
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    return 0;
}

void ComPort::Release()
{
    if (m_handle == INVALID_HANDLE_VALUE)
        return;
    PurgeComm(m_handle, PURGE_RXABORT | PURGE_RXCLEAR);
    CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    m_received.clear();
    close();
}

int ComPort::SystemQueueLength() const
{
    DWORD errors = 0;
    COMSTAT status {};
    if (m_handle == INVALID_HANDLE_VALUE || !ClearCommError(m_handle, &errors, &status))
        return 0;
    return int(status.cbInQue);
}

bool ComPort::Purge()
{
    m_received.clear();
    return PurgeComm(m_handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
}

bool ComPort::SetReadWait(int msecs)
{
    if (msecs == m_readWaitMs)
        return true;
    COMMTIMEOUTS timeouts {};
    timeouts.WriteTotalTimeoutConstant = WriteTimeoutMs;
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (msecs != 0) {
        // With both of these at MAXDWORD, ReadFile returns as soon as one byte
        // has arrived, or after the constant with nothing.
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = msecs < 0 ? MAXDWORD - 1 : DWORD(msecs);
    }
    if (!SetCommTimeouts(m_handle, &timeouts)) {
        setErrorString(LastSystemError());
        m_readWaitMs = -2;
        return false;
    }
    m_readWaitMs = msecs;
    return true;
}

// True when new bytes arrived within msecs (at once when they are already
// waiting in the system's queue). The wait asks for one byte, then takes what
// else has come: Windows returns from such a read as soon as any byte is
// there, but Wine only once the request is filled or the time is up.
bool ComPort::waitForReadyRead(int msecs)
{
    if (m_handle == INVALID_HANDLE_VALUE || !SetReadWait(msecs))
        return false;
    char chunk[ReadChunk];
    DWORD got = 0;
    if (!ReadFile(m_handle, chunk, 1, &got, nullptr)) {
        setErrorString(LastSystemError());
        return false;
    }
    if (got == 0)
        return false;
    const DWORD more = DWORD(std::min(SystemQueueLength(), int(ReadChunk) - 1));
    DWORD gotMore = 0;
    if (more > 0 && !ReadFile(m_handle, chunk + 1, more, &gotMore, nullptr))
        setErrorString(LastSystemError());
    m_received.append(chunk, qsizetype(got + gotMore));
    return true;
}

qint64 ComPort::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, m_received.size());
    std::copy_n(m_received.constData(), count, data);
    m_received.remove(0, qsizetype(count));
    return count;
}

qint64 ComPort::writeData(const char *data, qint64 size)
{
    qint64 sent = 0;
    while (sent < size) {
        DWORD written = 0;
        const DWORD part = DWORD(std::min<qint64>(size - sent, MAXDWORD));
        if (!WriteFile(m_handle, data + sent, part, &written, nullptr)) {
            setErrorString(LastSystemError());
            return sent > 0 ? sent : -1;
        }
        if (written == 0) {
            setErrorString(QStringLiteral("the port took no bytes within %1 ms").arg(WriteTimeoutMs));
            return sent > 0 ? sent : -1;
        }
        sent += written;
    }
    return sent;
}

class SerialChannel final : public LinkChannel {
public:
    explicit SerialChannel(const QString &portName) : m_portName(portName) {}
    ~SerialChannel() override { Close(); }

    OpenResult Open() override;
    void Close() override { m_port.Release(); }
    QIODevice &Device() override { return m_port; }
    int QueueLength() override { return int(m_port.bytesAvailable()) + m_port.SystemQueueLength(); }
    bool Purge() override { return m_port.isOpen() && m_port.Purge(); }
    QString ErrorString() const override { return m_port.errorString(); }
    // Windows refuses a COM port only while another program holds it; any
    // user may open a free one.
    bool AccessDenied(QString &) const override { return false; }
    bool InUse() const override { return m_inUse; }
    int ErrorNumber() const override { return 0; }

private:
    bool ApplyLineSettings();

    QString m_portName;
    ComPort m_port;
    bool m_inUse = false;
};

LinkChannel::OpenResult SerialChannel::Open()
{
    m_port.Release();
    if (const DWORD error = m_port.Acquire(m_portName)) {
        m_inUse = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        return OpenResult::CannotOpen;
    }
    m_inUse = false;
    if (!ApplyLineSettings())
        return OpenResult::LineSettings;
    return OpenResult::Opened;
}

bool SerialChannel::ApplyLineSettings()
{
    DCB dcb {};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(m_port.Handle(), &dcb)) {
        m_port.setErrorString(LastSystemError());
        return false;
    }
    dcb.BaudRate = BaudRate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    if (!SetCommState(m_port.Handle(), &dcb)) {
        m_port.setErrorString(LastSystemError());
        return false;
    }
    // The read time-outs are set by each wait; this sets the write's.
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = WriteTimeoutMs;
    if (!SetCommTimeouts(m_port.Handle(), &timeouts)) {
        m_port.setErrorString(LastSystemError());
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<LinkChannel> MakeSerialChannel(const QString &portName)
{
    return std::make_unique<SerialChannel>(portName);
}
