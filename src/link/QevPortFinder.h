#pragma once

#include <QList>
#include <QString>

// Finds the serial port of a USB adapter by its product string, exactly
// matched; an empty text when no port has it.
//
// On Linux: the tty whose USB device (the nearest parent in sysfs with a
// "product" file) reports the description. The roots are parameters so tests
// can build a fake tree; a match gives "<devRoot>/<tty name>".
// On Windows: the serial-port device (SetupAPI, class Ports) whose
// bus-reported device description is the description; a match gives its port
// name ("COM3"). The roots are not used there.
QString FindPortByDescription(const QString &description,
                              const QString &sysfsRoot = QStringLiteral("/sys"),
                              const QString &devRoot = QStringLiteral("/dev"));

// One serial-port device as the system lists it: its port name and the
// product string its bus reports (the FTDI driver's own text, "USB Serial
// Port", is not it).
struct SerialDeviceEntry {
    QString portName;
    QString busReportedDescription;
};

// The port of the first device whose bus-reported description is exactly the
// given one (no case folding, no trimming); an empty text when none is.
QString MatchPortByDescription(const QList<SerialDeviceEntry> &devices, const QString &description);
