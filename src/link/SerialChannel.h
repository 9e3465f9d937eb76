#pragma once

#include "LinkChannel.h"

#include <memory>

// The QEV's serial port as a channel: 57600 baud, 8 data bits, 2 stop bits, no
// parity, no flow control, DTR cleared. Each system has its own
// (SerialChannelLinux.cpp: Qt's serial port on the tty; SerialChannelWindows.cpp:
// the COM port's handle, whose reply wait blocks in ReadFile with the port's
// read time-outs).
std::unique_ptr<LinkChannel> MakeSerialChannel(const QString &portName);
