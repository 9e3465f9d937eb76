#include "WindowDeviceCommands.h"

#include "Unit1.h"

#include "CompareDialog.h"
#include "DeviceSession.h"
#include "FieldCompare.h"
#include "KelmLink.h"
#include "RadioCodes.h"
#include "ServiceLog.h"
#include "TextId.h"
#include "TextTable.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace {

// The reply wait of the window's link: it lets the window repaint while it
// waits for the unit, but user input waits until the command has ended.
class RepaintingLinkClock final : public LinkClock
{
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }

    void WaitForInput(QIODevice *port, std::chrono::milliseconds span) override
    {
        using namespace std::chrono;
        const TimePoint end = Now() + span;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // Repainting may already have taken the reply off the line.
            if (port && port->bytesAvailable() > 0)
                return;
            const auto rest = duration_cast<milliseconds>(end - Now());
            if (rest.count() <= 0)
                return;
            inner.WaitForInput(port, std::min(rest, RepaintInterval));
            if (port && port->bytesAvailable() > 0)
                return;
        }
    }

private:
    static constexpr std::chrono::milliseconds RepaintInterval{40};
    SteadyLinkClock inner;
};

UserPrompt::Kind PromptKind(DeviceReporter::Kind kind)
{
    switch (kind) {
    case DeviceReporter::Kind::Error:
        return UserPrompt::Kind::Error;
    case DeviceReporter::Kind::Warning:
        return UserPrompt::Kind::Warning;
    case DeviceReporter::Kind::Information:
        break;
    }
    return UserPrompt::Kind::Information;
}

} // namespace

// The window's side of a device command: status bar, progress bar, cursor,
// message boxes, the read image and the radio-codes dialog.
class WindowDeviceCommands::WindowReporter final : public DeviceReporter
{
public:
    explicit WindowReporter(WindowDeviceCommands &commands) : commands(commands), window(commands.window) {}
    ~WindowReporter() override { BusyCursor(false); }

    void Message(Kind kind, int textNumber, const QStringList &args) override
    {
        const CursorLifted lifted(*this);
        window.Prompt().Message(PromptKind(kind), textNumber, args);
    }

    void StatusText(const QString &text) override { window.SetStatusText(text); }

    void BusyCursor(bool on) override
    {
        if (on == busy)
            return;
        busy = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

    void RepaintOnce() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

    void Progress(int done, int total) override
    {
        QProgressBar &bar = commands.ProgressBar();
        if (total <= 0) {
            bar.hide();
            return;
        }
        bar.setRange(0, total);
        bar.setValue(done);
        bar.show();
        RepaintOnce();
    }

    bool AskRadioCodes(const RadioCodeTexts &oldCodes, RadioCodeTexts &newCodes) override
    {
        return window.WriteRadioCodesForm().Ask(oldCodes, newCodes);
    }

    // The window's status bar has the command's own texts; the backup is found in its folder.
    void BackupSaved(const QString &) override {}

    void ServiceLogNotice(const QString &notice) override
    {
        window.Prompt().MessageText(UserPrompt::Kind::Information, notice);
    }

    // A log that could not be written never stops a command: the status bar says so.
    void ServiceLogProblem(const QString &problem) override { window.SetStatusText(problem); }

    bool AskWriteWithoutBackup(const QString &path, const QString &reason) override
    {
        const CursorLifted lifted(*this);
        return window.Prompt().Message(UserPrompt::Kind::Warning, TextId::WriteWithoutBackupQuestion, {path, reason},
                                       UserPrompt::Buttons::YesNoDefaultNo)
            == UserPrompt::Answer::Yes;
    }

private:
    // A message box gets the normal cursor; the hourglass returns after it.
    class CursorLifted
    {
    public:
        explicit CursorLifted(WindowReporter &reporter) : reporter(reporter), wasBusy(reporter.busy)
        {
            reporter.BusyCursor(false);
        }
        ~CursorLifted() { reporter.BusyCursor(wasBusy); }

    private:
        WindowReporter &reporter;
        bool wasBusy;
    };

    WindowDeviceCommands &commands;
    TfrmMain &window;
    bool busy = false;
};

namespace {

// Marks the window busy with a device command for the command's lifetime.
class RunningCommand
{
public:
    explicit RunningCommand(bool &running) : running(running) { running = true; }
    ~RunningCommand() { running = false; }
    RunningCommand(const RunningCommand &) = delete;
    RunningCommand &operator=(const RunningCommand &) = delete;

private:
    bool &running;
};

} // namespace

WindowDeviceCommands::WindowDeviceCommands(TfrmMain &window) : window(window) {}

WindowDeviceCommands::~WindowDeviceCommands() = default;

KelmLink &WindowDeviceCommands::Link()
{
    if (!deviceLink)
        deviceLink = std::make_shared<KelmLink>(std::make_shared<RepaintingLinkClock>());
    return *deviceLink;
}

void WindowDeviceCommands::CloseLink()
{
    if (deviceLink)
        deviceLink->CloseLink();
}

QProgressBar &WindowDeviceCommands::ProgressBar()
{
    if (!sbProgress) {
        sbProgress = new QProgressBar(window.ui->sbStatus);
        sbProgress->setObjectName(QStringLiteral("sbProgress"));
        sbProgress->setTextVisible(false);
        sbProgress->setMaximumWidth(TfrmMain::Scaled(160));
        sbProgress->hide();
        window.ui->sbStatus->addPermanentWidget(sbProgress);
    }
    return *sbProgress;
}

void WindowDeviceCommands::ShowSimulatedUnit(const QString &devicePath)
{
    // A simulated unit is no unit serviced: its commands stay out of the log.
    logDeviceCommands = false;
    auto *label = new QLabel(TextTable::Format(11664, {devicePath}), window.ui->sbStatus);
    label->setObjectName(QStringLiteral("sbSimulatedUnit"));
    window.ui->sbStatus->addPermanentWidget(label);
}

ServiceLog *WindowDeviceCommands::CommandLog()
{
    // Without its data folder (set up at creation) the window has nowhere to log.
    return logDeviceCommands && !window.ProgramDataDirectory.isEmpty() ? &ServiceLogOf() : nullptr;
}

ServiceLog &WindowDeviceCommands::ServiceLogOf()
{
    if (!serviceLog)
        serviceLog = std::make_unique<ServiceLog>(window.ProgramDataDirectory);
    return *serviceLog;
}

QString WindowDeviceCommands::LoggedConfigurationFile()
{
    if (window.m_data.ConfigOrigin == Origin::Opened || window.m_data.ConfigOrigin == Origin::Saved)
        writtenConfigurationFile = window.m_data.CurrentFileName;
    else if (window.m_data.ConfigOrigin != Origin::WrittenToUnit)
        writtenConfigurationFile.clear();
    return writtenConfigurationFile;
}

template <typename Command>
DeviceResult WindowDeviceCommands::Run(const QString &configurationFile, Command command)
{
    WindowReporter reporter(*this);
    DeviceSession session(Link(), reporter, window.ProgramDataDirectory, CommandLog(), configurationFile);
    return session.Run(command);
}

void WindowDeviceCommands::ReadFromDevice()
{
    if (deviceCommandRunning)
        return;
    const RunningCommand running(deviceCommandRunning);
    window.mnuFileNewClick();
    const DeviceResult result = Run(QString(), [&](DeviceCommands &commands) {
        DeviceResult read = commands.ReadFromDevice(window.Lists());
        if (read.imageTaken) {
            // The image is shown even when a field of it is refused; the
            // refusal, or that the read succeeded, is told over the shown image.
            window.m_data.ConfigOrigin = Origin::ReadFromUnit;
            window.m_fields->ImageToControls(read.image, Origin::ReadFromUnit);
            std::copy(read.image.begin(), read.image.begin() + ImageSize, window.m_data.EditedImage.begin());
            std::copy(read.image.begin(), read.image.begin() + ImageSize, window.m_data.ReadBackImage.begin());
            commands.ReportReadTaken(read);
        }
        return read;
    });
    if (result.imageTaken)
        window.UpdateTitle();
}

void WindowDeviceCommands::WriteToDevice()
{
    if (deviceCommandRunning)
        return;
    const RunningCommand running(deviceCommandRunning);
    const QString configurationFile = LoggedConfigurationFile();
    window.m_data.ConfigOrigin = Origin::WrittenToUnit;
    if (!window.m_fields->PackOrTell(window.m_data.EditedImage, Origin::WrittenToUnit))
        return;
    const bool timeSchedule = window.ui->cbEnableTimeSchedule->isChecked();
    Run(configurationFile, [&](DeviceCommands &commands) {
        DeviceResult write = commands.WriteToDevice(window.m_data, timeSchedule);
        // The unit's clock waits for its power switch: the shown date and
        // time no longer tell anything, before the note on the clock says so.
        if (write.unitClockStopped) {
            window.ui->edtDate->setText(QStringLiteral("---"));
            window.ui->edtTime->setText(QStringLiteral("---"));
        }
        commands.ReportWriteDone(write);
        return write;
    });
}

void WindowDeviceCommands::ChangeDeviceRadioCodes()
{
    if (deviceCommandRunning)
        return;
    const RunningCommand running(deviceCommandRunning);
    Run(QString(), [&](DeviceCommands &commands) { return commands.ChangeDeviceRadioCodes(window.m_data); });
}

void WindowDeviceCommands::CompareWithDevice()
{
    if (deviceCommandRunning)
        return;
    const RunningCommand running(deviceCommandRunning);
    // The window packed as a write would pack it, into a copy: the edited
    // image, the clock and everything else of the window stay as they are.
    ImageBuffer packed = window.m_data.EditedImage;
    if (!window.m_fields->PackOrTell(packed, Origin::Saved))
        return;
    const DeviceResult result =
        Run(LoggedConfigurationFile(), [](DeviceCommands &commands) { return commands.ReadForComparison(); });
    // A wrong CRC has been reported; the fields are compared all the same.
    if (!result.imageTaken)
        return;
    window.CompareForm().ShowDifferences(FieldCompare::Differences(packed, result.image, window.Lists(), QLocale()));
}
