#pragma once

#include "ConfigImage.h"
#include "DeviceResult.h"

#include <QString>

#include <memory>

class KelmLink;
class QProgressBar;
class ServiceLog;
class TfrmMain;

// The window's device commands (Communication menu): each runs one device
// command in a session with the window's reporter (status bar, progress bar,
// cursor, message boxes, the window's radio-codes dialog) and takes what it returns
// into the window. It owns the link, the progress bar and the service log the
// window's commands use.
class WindowDeviceCommands
{
public:
    explicit WindowDeviceCommands(TfrmMain &window);
    ~WindowDeviceCommands();
    WindowDeviceCommands(const WindowDeviceCommands &) = delete;
    WindowDeviceCommands &operator=(const WindowDeviceCommands &) = delete;

    void ReadFromDevice();
    void WriteToDevice();
    void ChangeDeviceRadioCodes();
    void CompareWithDevice();

    // The link every device command of the window uses. It opens the port
    // set by KelmLink::SetDefaultPortName (--port, --demo) or finds the QEV.
    KelmLink &Link();
    // Exit: the link is closed if a command ever opened it.
    void CloseLink();
    // True while a device command runs; no device command starts meanwhile.
    bool Running() const { return deviceCommandRunning; }
    // --demo: the status bar says for good that the unit is simulated, and
    // the commands stay out of the service log.
    void ShowSimulatedUnit(const QString &devicePath);
    // The service log the commands add to (History reads it too).
    ServiceLog &ServiceLogOf();

private:
    class WindowReporter;
    // One command in a session with the window's reporter and log; the
    // reporter lives until the command has ended.
    template <typename Command>
    DeviceResult Run(const QString &configurationFile, Command command);
    QProgressBar &ProgressBar();
    // The log the device commands add to; none for the simulated unit of --demo.
    ServiceLog *CommandLog();
    // The file the configuration to be written or compared came from, for the
    // log: CurrentFileName after Open or Save As, and still after writes of
    // that configuration; none after New or Read From Device, when
    // CurrentFileName only names the last file. Called before a write sets
    // the origin to written.
    QString LoggedConfigurationFile();

    TfrmMain &window;
    std::shared_ptr<KelmLink> deviceLink;
    std::unique_ptr<ServiceLog> serviceLog;
    bool logDeviceCommands = true;
    QString writtenConfigurationFile;
    QProgressBar *sbProgress = nullptr;
    bool deviceCommandRunning = false;
};
