/*
 * Finds the QEV's COM port on Windows. It lists every present device of the Ports class through
 * SetupAPI, reading each one's port name from its registry key and the description its bus
 * reports, and hands the list to MatchPortByDescription. A device whose name or description cannot
 * be read gets an empty text, and a device with no port name is never chosen.
 */
#include "QevPortFinder.h"

// initguid.h first, so that the property keys below are defined here.
#include <initguid.h>
#include <windows.h>
#include <devguid.h>
#include <devpkey.h>
#include <setupapi.h>

namespace {

QString BusReportedDescription(HDEVINFO devices, SP_DEVINFO_DATA &device)
{
    DEVPROPTYPE type = 0;
    wchar_t text[512] = {};
    // The size given leaves one wchar_t of the zero-filled buffer unwritten, so the text always
    // ends in a terminator for fromWCharArray. A failed call, or a property that is not a plain
    // string, gives an empty text.
    if (!SetupDiGetDevicePropertyW(devices, &device, &DEVPKEY_Device_BusReportedDeviceDesc, &type,
                                   reinterpret_cast<PBYTE>(text), sizeof text - sizeof(wchar_t), nullptr, 0)
        || type != DEVPROP_TYPE_STRING)
        return QString();
    return QString::fromWCharArray(text);
}

QString PortName(HDEVINFO devices, SP_DEVINFO_DATA &device)
{
    HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return QString();
    wchar_t name[64] = {};
    // The size again keeps back one zeroed wchar_t, so a value that fills the rest still ends in a
    // terminator.
    DWORD size = sizeof name - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<LPBYTE>(name), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return QString();
    return QString::fromWCharArray(name);
}

// Every present device of the Ports class with its port name and the product
// string its bus reports.
QList<SerialDeviceEntry> ListSerialDevices()
{
    QList<SerialDeviceEntry> entries;
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return entries;
    SP_DEVINFO_DATA device {};
    device.cbSize = sizeof device;
    // The loop ends when SetupDiEnumDeviceInfo fails at the first index past the last device.
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i)
        entries.append({PortName(devices, device), BusReportedDescription(devices, device)});
    SetupDiDestroyDeviceInfoList(devices);
    return entries;
}

} // namespace

QString FindPortByDescription(const QString &description, const QString &, const QString &)
{
    return MatchPortByDescription(ListSerialDevices(), description);
}
