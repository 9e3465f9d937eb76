#include "Unit1.h"

#include "CompareDialog.h"
#include "DeviceSession.h"
#include "FieldCompare.h"
#include "ServiceLog.h"
#include "KelmLink.h"
#include "RadioCodes.h"
#include "TextTable.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSerialPort>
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
class TfrmMain::DeviceWindowReporter final : public DeviceReporter
{
public:
    explicit DeviceWindowReporter(TfrmMain &window) : window(window) {}
    ~DeviceWindowReporter() override { BusyCursor(false); }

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
        QProgressBar &bar = window.DeviceProgressBar();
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
        return window.Prompt().Message(UserPrompt::Kind::Warning, 11665, {path, reason},
                                       UserPrompt::Buttons::YesNoDefaultNo)
            == UserPrompt::Answer::Yes;
    }

private:
    // A message box gets the normal cursor; the hourglass returns after it.
    class CursorLifted
    {
    public:
        explicit CursorLifted(DeviceWindowReporter &reporter) : reporter(reporter), wasBusy(reporter.busy)
        {
            reporter.BusyCursor(false);
        }
        ~CursorLifted() { reporter.BusyCursor(wasBusy); }

    private:
        DeviceWindowReporter &reporter;
        bool wasBusy;
    };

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

KelmLink &TfrmMain::DeviceLink()
{
    if (!deviceLink)
        deviceLink = std::make_shared<KelmLink>(std::make_shared<RepaintingLinkClock>());
    return *deviceLink;
}

QProgressBar &TfrmMain::DeviceProgressBar()
{
    if (!sbProgress) {
        sbProgress = new QProgressBar(ui->sbStatus);
        sbProgress->setObjectName(QStringLiteral("sbProgress"));
        sbProgress->setTextVisible(false);
        sbProgress->setMaximumWidth(Scaled(160));
        sbProgress->hide();
        ui->sbStatus->addPermanentWidget(sbProgress);
    }
    return *sbProgress;
}

void TfrmMain::SetWriteRadioCodesForm(TfrmWriteRadioCodes *form)
{
    writeRadioCodesForm = form;
}

TfrmWriteRadioCodes &TfrmMain::WriteRadioCodesForm()
{
    if (!writeRadioCodesForm)
        writeRadioCodesForm = new TfrmWriteRadioCodes(this);
    writeRadioCodesForm->SetPrompt(PromptForDialogs());
    return *writeRadioCodesForm;
}

void TfrmMain::ShowSimulatedUnit(const QString &devicePath)
{
    // A simulated unit is no unit serviced: its commands stay out of the log.
    logDeviceCommands = false;
    auto *label = new QLabel(TextTable::Format(11664, {devicePath}), ui->sbStatus);
    label->setObjectName(QStringLiteral("sbSimulatedUnit"));
    ui->sbStatus->addPermanentWidget(label);
}

ServiceLog *TfrmMain::CommandLog()
{
    // Without its data folder (set up at creation) the window has nowhere to log.
    return logDeviceCommands && !ProgramDataDirectory.isEmpty() ? &ServiceLogOf() : nullptr;
}

ServiceLog &TfrmMain::ServiceLogOf()
{
    if (!serviceLog)
        serviceLog = std::make_unique<ServiceLog>(ProgramDataDirectory);
    return *serviceLog;
}

QString TfrmMain::LoggedConfigurationFile()
{
    if (KelmData.ConfigOrigin == OriginOpened || KelmData.ConfigOrigin == OriginSaved)
        writtenConfigurationFile = KelmData.CurrentFileName;
    else if (KelmData.ConfigOrigin != OriginWrittenToUnit)
        writtenConfigurationFile.clear();
    return writtenConfigurationFile;
}

void TfrmMain::mnuComReadFromDeviceClick()
{
    if (deviceCommandRunning)
        return;
    const RunningCommand running(deviceCommandRunning);
    mnuFileNewClick();
    DeviceWindowReporter reporter(*this);
    DeviceSession session(DeviceLink(), reporter, ProgramDataDirectory, CommandLog());
    const DeviceResult result = session.Run([&](DeviceCommands &commands) { return commands.ReadFromDevice(Lists()); });
    if (!result.imageTaken)
        return;
    // The image is shown even when a field of it is refused: that has been said.
    KelmData.ConfigOrigin = OriginReadFromUnit;
    QString fieldName;
    ImageToControls(result.image, OriginReadFromUnit, fieldName);
    std::copy(result.image.begin(), result.image.begin() + ImageSize, KelmData.EditedImage.begin());
    std::copy(result.image.begin(), result.image.begin() + ImageSize, KelmData.ReadBackImage.begin());
    UpdateTitle();
}

void TfrmMain::mnuComWriteToDeviceClick()
{
    if (deviceCommandRunning)
        return;
    const RunningCommand running(deviceCommandRunning);
    const QString configurationFile = LoggedConfigurationFile();
    KelmData.ConfigOrigin = OriginWrittenToUnit;
    QString fieldContent;
    QString fieldName;
    if (ControlsToImage(KelmData.EditedImage, OriginWrittenToUnit, fieldContent, fieldName) >= 0) {
        Prompt().Message(UserPrompt::Kind::Error, 11419, {fieldName, fieldContent});
        return;
    }
    DeviceWindowReporter reporter(*this);
    DeviceSession session(DeviceLink(), reporter, ProgramDataDirectory, CommandLog(), configurationFile);
    const bool timeSchedule = ui->cbEnableTimeSchedule->isChecked();
    const DeviceResult result =
        session.Run([&](DeviceCommands &commands) { return commands.WriteToDevice(KelmData, timeSchedule); });
    // The unit's clock waits for its power switch: the shown date and time no longer tell anything.
    if (result.unitClockStopped) {
        ui->edtDate->setText(QStringLiteral("---"));
        ui->edtTime->setText(QStringLiteral("---"));
    }
}

void TfrmMain::mnuComChangeDeviceRadioCodesClick()
{
    if (deviceCommandRunning)
        return;
    const RunningCommand running(deviceCommandRunning);
    DeviceWindowReporter reporter(*this);
    DeviceSession session(DeviceLink(), reporter, ProgramDataDirectory, CommandLog());
    session.Run([&](DeviceCommands &commands) { return commands.ChangeDeviceRadioCodes(KelmData); });
}

void TfrmMain::mnuComCompareWithDeviceClick()
{
    if (deviceCommandRunning)
        return;
    const RunningCommand running(deviceCommandRunning);
    // The window packed as a write would pack it, into a copy: the edited
    // image, the clock and everything else of the window stay as they are.
    ImageBuffer packed = KelmData.EditedImage;
    QString fieldContent;
    QString fieldName;
    if (ControlsToImage(packed, OriginSaved, fieldContent, fieldName) >= 0) {
        Prompt().Message(UserPrompt::Kind::Error, 11419, {fieldName, fieldContent});
        return;
    }
    DeviceResult result;
    {
        DeviceWindowReporter reporter(*this);
        DeviceSession session(DeviceLink(), reporter, ProgramDataDirectory, CommandLog(), LoggedConfigurationFile());
        result = session.Run([](DeviceCommands &commands) { return commands.ReadForComparison(); });
    }
    // A wrong CRC has been reported; the fields are compared all the same.
    if (!result.imageTaken)
        return;
    CompareForm().ShowDifferences(FieldCompare::Differences(packed, result.image, Lists(), QLocale()));
}
