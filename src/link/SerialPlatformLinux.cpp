/*
 * Answers the serial calls that differ between systems with Linux ioctls on the port's file
 * descriptor, and with an access() check on the device path. A failed query gives the harmless
 * answer: no bytes queued, modem lines present unless errno is ENOTTY, and the latency flags left
 * untouched.
 */
#include "SerialPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace SerialPlatform {

int SystemQueueLength(QSerialPort &port)
{
    int count = 0;
    if (ioctl(int(port.handle()), FIONREAD, &count) != 0)
        return 0;
    return count;
}

bool HasNoModemLines(QSerialPort &port)
{
    int lines = 0;
    return ioctl(int(port.handle()), TIOCMGET, &lines) != 0 && errno == ENOTTY;
}

void RequestLowLatency(QSerialPort &port)
{
    serial_struct serial {};
    const int fd = int(port.handle());
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
}

bool AccessDenied(const QString &portName, QString *ownerGroup)
{
    const QByteArray path = QFile::encodeName(portName);
    // Only an EACCES refusal counts as denied; a missing path or any other errno returns false,
    // leaving ownerGroup unset.
    if (::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return false;
    *ownerGroup = QFileInfo(portName).group();
    return true;
}

} // namespace SerialPlatform
