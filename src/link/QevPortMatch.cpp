/*
 * Returns the first listed device that has a port name and whose description equals the given text
 * exactly.
 */
#include "QevPortFinder.h"

QString MatchPortByDescription(const QList<SerialDeviceEntry> &devices, const QString &description)
{
    for (const SerialDeviceEntry &device : devices) {
        if (!device.portName.isEmpty() && device.busReportedDescription == description)
            return device.portName;
    }
    return QString();
}
