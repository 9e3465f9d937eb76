#include "SerialPlatform.h"

#include <QSerialPort>
#include <QString>

#include <windows.h>

namespace SerialPlatform {

int SystemQueueLength(QSerialPort &port)
{
    DWORD errors = 0;
    COMSTAT status {};
    if (!ClearCommError(reinterpret_cast<HANDLE>(port.handle()), &errors, &status))
        return 0;
    return int(status.cbInQue);
}

// A COM port has its modem-control lines; a port whose modem status cannot be
// read has none (under Wine, a COM port mapped to a pseudo-terminal).
bool HasNoModemLines(QSerialPort &port)
{
    DWORD status = 0;
    return !GetCommModemStatus(reinterpret_cast<HANDLE>(port.handle()), &status);
}

// The FTDI driver's latency timer is a driver setting (the port's Advanced
// properties in Device Manager), not something a program sets per open.
void RequestLowLatency(QSerialPort &)
{
}

// Windows refuses a COM port only while another program holds it; any user
// may open a free one.
bool AccessDenied(const QString &, QString *)
{
    return false;
}

} // namespace SerialPlatform
