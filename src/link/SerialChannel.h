#pragma once

#include "LinkChannel.h"

#include <QSerialPort>

// The QEV's serial port: 57600 baud, 8 data bits, 2 stop bits, no parity, no
// flow control, DTR cleared, and low latency where the port knows it.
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
