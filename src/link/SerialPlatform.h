#pragma once

class QSerialPort;
class QString;

// The few serial-port calls that differ between systems. Each system has its
// own implementation file (SerialPlatformLinux.cpp, SerialPlatformWindows.cpp);
// CMake picks one.
namespace SerialPlatform {

// Bytes the system holds for the port that the serial backend has not taken yet.
int SystemQueueLength(QSerialPort &port);

// True when the port has no modem-control lines (a pseudo-terminal), so that
// a refused DTR setting is no fault.
bool HasNoModemLines(QSerialPort &port);

// Asks an FTDI adapter not to hold short replies back for its latency timer.
// Ports that do not know the request are left as they are.
void RequestLowLatency(QSerialPort &port);

// After a refused open: true when the user may not use the port at all (as
// against a port another program holds), with the group that owns it.
bool AccessDenied(const QString &portName, QString *ownerGroup);

} // namespace SerialPlatform
