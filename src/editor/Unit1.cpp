/*
 * Builds and runs the main window: the constructor sets up the form, scales its design layout,
 * connects the menus and creates the field binding and the file commands, and FormCreate, called
 * later with the program folder and command line, sets up the data folders, fills the lists and
 * loads a configuration. Menu handlers hand their work to FileCommands, FieldBinding or the device
 * commands, which report back through SetStatusText, UpdateTitle and Prompt. The prompt is the
 * window's own unless SetPrompt substitutes another, which the dialogs then receive as well. The
 * configuration data and value lists are members the collaborators hold by reference.
 */
#include "Unit1.h"

#include "About.h"
#include "CompareDialog.h"
#include "DataSetup.h"
#include "FieldBinding.h"
#include "FileCommands.h"
#include "HistoryDialog.h"
#include "KelmFileName.h"
#include "KelmLink.h"
#include "LocalFile.h"
#include "QtUserPrompt.h"
#include "RadioCodes.h"
#include "SelectFolder.h"
#include "ServiceLog.h"
#include "TextTable.h"
#include "WindowDeviceCommands.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QSqlError>
#include <QStatusBar>
#include <QUrl>
#include <QWindow>

#include <cmath>

namespace {
// Design sizes of the window, in design pixels.
constexpr int ClientWidth = 1009;
constexpr int ClientHeight = 564;
// The client area ends and the status bar begins here, so the bar is 564 - 545 = 19 design pixels
// high before scaling.
constexpr int StatusBarTop = 545;
}

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::frmMain>())
    , ownPrompt(std::make_unique<QtUserPrompt>(this))
    , prompt(ownPrompt.get())
    , deviceCommands(std::make_unique<WindowDeviceCommands>(*this))
{
    // Every later step touches controls created here, so setupUi comes first.
    ui->setupUi(this);
    // Fixed border with system menu, minimise and close, but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    statusText = new QLabel(ui->sbStatus);
    statusText->setObjectName(QStringLiteral("sbStatusText"));
    ui->sbStatus->addWidget(statusText, 1);
    NameMenuSeparators();
    SetUpRegionPopup();
    // Runs after SetUpRegionPopup, so the popup menu is among the menus that take the window's
    // font.
    ApplyDesignMetrics();
    ConnectMenus();
    // The field binding needs the built form, and the file commands hold a reference to it, so the
    // two are made in this order.
    m_fields = std::make_unique<FieldBinding>(*this, *ui, m_lists);
    m_files = std::make_unique<FileCommands>(*this, m_data, *m_fields);
    // The texts come with the form; the rest of the creation waits for
    // FormCreate, which needs the program folder and the command line.
    SetTexts();
}

TfrmMain::~TfrmMain() = default;

// The Communication menu: its commands run in their own collaborator.
void TfrmMain::mnuComReadFromDeviceClick()
{
    deviceCommands->ReadFromDevice();
}

void TfrmMain::mnuComWriteToDeviceClick()
{
    deviceCommands->WriteToDevice();
}

void TfrmMain::mnuComChangeDeviceRadioCodesClick()
{
    deviceCommands->ChangeDeviceRadioCodes();
}

void TfrmMain::mnuComCompareWithDeviceClick()
{
    deviceCommands->CompareWithDevice();
}

KelmLink &TfrmMain::DeviceLink()
{
    return deviceCommands->Link();
}

void TfrmMain::SetWriteRadioCodesForm(TfrmWriteRadioCodes *form)
{
    writeRadioCodesForm = form;
}

bool TfrmMain::DeviceCommandRunning() const
{
    return deviceCommands->Running();
}

void TfrmMain::ShowSimulatedUnit(const QString &devicePath)
{
    deviceCommands->ShowSimulatedUnit(devicePath);
}

int TfrmMain::Scaled(int designPixels)
{
    // Rounds to the nearest pixel, halves away from zero: at a scale of 1.25, the status-bar top
    // 545 becomes 681.25 and then 681.
    return static_cast<int>(std::lround(designPixels * LayoutScale));
}

QRect TfrmMain::Scaled(const QRect &designRect)
{
    // Scale both edges, so neighbours that touch in the layout still touch.
    const int left = Scaled(designRect.left());
    const int top = Scaled(designRect.top());
    // At a scale of 1.5, a control at left 3 with width 3 becomes left 5 and width Scaled(6) - 5 =
    // 4, ending at 9 where a neighbour from 6 now starts; scaling the width alone would give 5 and
    // overlap that neighbour by a pixel.
    return QRect(left, top, Scaled(designRect.left() + designRect.width()) - left,
                 Scaled(designRect.top() + designRect.height()) - top);
}

void TfrmMain::ApplyDesignMetrics()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(FontPixelSize);
    setFont(font);
    // Menus are windows of their own; let them take the window's font too.
    for (QMenu *menu : findChildren<QMenu *>())
        menu->setAttribute(Qt::WA_WindowPropagation);

    // Geometries are relative to each parent, so scaling every nested control from its design
    // rectangle keeps the layout proportional. This must run once only: a second call would scale
    // the already scaled rectangles again.
    for (QWidget *control : ui->pnlMain->findChildren<QWidget *>())
        control->setGeometry(Scaled(control->geometry()));
    ui->pnlMain->setGeometry(Scaled(ui->pnlMain->geometry()));

    const int clientWidth = Scaled(ClientWidth);
    const int statusTop = Scaled(StatusBarTop);
    ui->centralwidget->setFixedSize(clientWidth, statusTop);
    // The bar's height is the difference of two scaled edges, so client area and bar together fill
    // the scaled design height exactly.
    ui->sbStatus->setFixedHeight(Scaled(ClientHeight) - statusTop);
    // The window takes the height of the menu bar above the client area, and
    // cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmMain::NameMenuSeparators()
{
    // The separators keep their names from the layout, in menu order.
    const char *names[] = {"N2", "N1", "N3", "N4"};
    int next = 0;
    // The File menu's separators are named first, then the Communication menu's; any beyond the
    // fourth stay unnamed.
    for (QMenu *menu : {ui->mnuFile, ui->mnuCom})
        for (QAction *action : menu->actions())
            if (action->isSeparator() && next < int(std::size(names)))
                action->setObjectName(QLatin1String(names[next++]));
}

void TfrmMain::SetUpRegionPopup()
{
    pumnuDST = new QMenu(this);
    pumnuDST->setObjectName(QStringLiteral("pumnuDST"));
    pumnuDST->addAction(ui->pumnuView);
    QComboBox *regions = ui->cbbxDaylightSavingTimeRegion;
    regions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(regions, &QWidget::customContextMenuRequested, this, [this, regions](const QPoint &pos) {
        // A disabled region list offers no popup, so the region rule cannot be viewed from it.
        if (regions->isEnabled())
            pumnuDST->popup(regions->mapToGlobal(pos));
    });
}

void TfrmMain::ConnectMenus()
{
    connect(ui->mnuFileNew, &QAction::triggered, this, &TfrmMain::mnuFileNewClick);
    connect(ui->mnuFileOpen, &QAction::triggered, this, &TfrmMain::mnuFileOpenClick);
    connect(ui->mnuFileSave, &QAction::triggered, this, &TfrmMain::mnuFileSaveClick);
    connect(ui->mnuFileSaveAs, &QAction::triggered, this, &TfrmMain::mnuFileSaveAsClick);
    connect(ui->mnuFileSelectDefaultDirectory, &QAction::triggered, this,
            &TfrmMain::mnuFileSelectDefaultDirectoryClick);
    connect(ui->mnuFileExit, &QAction::triggered, this, &TfrmMain::mnuFileExitClick);
    connect(ui->mnuComReadFromDevice, &QAction::triggered, this, &TfrmMain::mnuComReadFromDeviceClick);
    connect(ui->mnuComWriteToDevice, &QAction::triggered, this, &TfrmMain::mnuComWriteToDeviceClick);
    connect(ui->mnuComChangeDeviceRadioCodes, &QAction::triggered, this,
            &TfrmMain::mnuComChangeDeviceRadioCodesClick);
    connect(ui->mnuComCompareWithDevice, &QAction::triggered, this, &TfrmMain::mnuComCompareWithDeviceClick);
    connect(ui->mnuFileHistory, &QAction::triggered, this, &TfrmMain::mnuFileHistoryClick);
    connect(ui->mnuHelpAbout, &QAction::triggered, this, &TfrmMain::mnuHelpAboutClick);
    connect(ui->pumnuView, &QAction::triggered, this, &TfrmMain::pumnuViewClick);
}

void TfrmMain::FillLists()
{
    // The lists come from the settings file whose path SetUpDirectories set up, so FormCreate
    // calls this afterwards.
    m_lists.Load(m_ini.Path());
    m_fields->ShowLists();
}

void TfrmMain::SetTexts()
{
    ui->mnuFile->setTitle(TextTable::Text(10101));
    ui->mnuFileNew->setText(TextTable::Text(10102));
    ui->mnuFileOpen->setText(TextTable::Text(10103));
    ui->mnuFileSave->setText(TextTable::Text(10104));
    ui->mnuFileSaveAs->setText(TextTable::Text(10105));
    ui->mnuFileSelectDefaultDirectory->setText(TextTable::Text(10106));
    ui->mnuFileExit->setText(TextTable::Text(10107));
    ui->mnuCom->setTitle(TextTable::Text(10108));
    ui->mnuComReadFromDevice->setText(TextTable::Text(10109));
    ui->mnuComWriteToDevice->setText(TextTable::Text(10110));
    ui->mnuComChangeDeviceRadioCodes->setText(TextTable::Text(10111));
    ui->mnuComCompareWithDevice->setText(TextTable::Text(11680));
    ui->mnuFileHistory->setText(TextTable::Text(11681));
    ui->mnuHelp->setTitle(TextTable::Text(10112));
    ui->mnuHelpAbout->setText(TextTable::Text(10113));
    ui->gbxInputs->setTitle(TextTable::Text(11101));
    ui->lblAlarmWhenDoorClosed->setText(TextTable::Text(11102));
    ui->lblAlarmWhenDoorOpened->setText(TextTable::Text(11103));
    ui->lblAlarmWhenInputClosed->setText(TextTable::Text(11104));
    ui->lblAlarmWhenInputOpened->setText(TextTable::Text(11105));
    ui->lblSendAlarm->setText(TextTable::Text(11106));
    ui->lblInputsRadioCode->setText(TextTable::Text(11107));
    ui->lblAlarmType->setText(TextTable::Text(11108));
    ui->gbxAlarmDelay->setTitle(TextTable::Text(11121));
    ui->lblInPassageDelay->setText(TextTable::Text(11122));
    ui->lblOutPassageDelay->setText(TextTable::Text(11123));
    ui->lblAutoResetTime->setText(TextTable::Text(11124));
    ui->gbxPeekFunction->setTitle(TextTable::Text(11141));
    ui->lblEnablePeekFunction->setText(TextTable::Text(11142));
    ui->lblDoorMatSensorType->setText(TextTable::Text(11143));
    ui->lblMaxTimeOutsideDoor->setText(TextTable::Text(11144));
    ui->gbxRadioParameters->setTitle(TextTable::Text(11201));
    ui->lblNumberOfShortTransmissions->setText(TextTable::Text(11202));
    ui->lblNumberOfLongTransmissions->setText(TextTable::Text(11203));
    ui->lblEquipmentType->setText(TextTable::Text(11204));
    ui->gbxTechnicalAlarms->setTitle(TextTable::Text(11161));
    // The technical radio code label uses the same text as the inputs' radio code label.
    ui->lblTechnicalRadioCode->setText(TextTable::Text(11107));
    ui->lblRadioTestAlarmPeriod->setText(TextTable::Text(11162));
    ui->lblBatteryAlarmPeriod->setText(TextTable::Text(11163));
    ui->lblBatteryLowLimit->setText(TextTable::Text(11164));
    ui->gbxMiscellaneous->setTitle(TextTable::Text(11181));
    ui->lblIgnorePowerSwitch->setText(TextTable::Text(11182));
    ui->gbxTimeSchedule->setTitle(TextTable::Text(11211));
    ui->lblEnableTimeSchedule->setText(TextTable::Text(11212));
    ui->lblActivationTime->setText(TextTable::Text(11213));
    ui->lblInactivationTime->setText(TextTable::Text(11214));
    ui->lblDaylightSavingTimeRegion->setText(TextTable::Text(11215));
    ui->lblMostRecentDateTime->setText(TextTable::Text(11216));
    ui->lblDate->setText(TextTable::Text(11217));
    ui->lblTime->setText(TextTable::Text(11218));
    ui->gbxProductInformation->setTitle(TextTable::Text(11221));
    ui->lblProgramVersion->setText(TextTable::Text(11222));
    ui->lblSerialNumber->setText(TextTable::Text(11223));
    ui->lblProductionDate->setText(TextTable::Text(11224));
    ui->lblRadioCalibration->setText(TextTable::Text(11225));
    ui->pumnuView->setText(TextTable::Text(10201));
    // Runs last, because each label's size depends on the text just set.
    FitLabelsToTexts();
}

void TfrmMain::FitLabelsToTexts()
{
    // Labels size themselves to their text and keep their top-left corner. A
    // text too long for the room before its line's field (some of the English
    // ones) wraps onto two lines, centred on the field.
    constexpr int Gap = 4;
    for (QLabel *label : ui->pnlMain->findChildren<QLabel *>()) {
        // Wrapping is switched off first, so a label wrapped before is measured again at its
        // one-line width.
        label->setWordWrap(false);
        label->adjustSize();
        const QWidget *field = nullptr;
        for (const QWidget *sibling : label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const QRect g = sibling->geometry();
            // A sibling counts as on the label's line when its top is at or above the label's
            // centre and its bottom at or below the label's top.
            const bool sameLine = g.top() <= label->geometry().center().y() && g.bottom() >= label->y();
            // Of the siblings on the line, the nearest one to the right of the label's left edge
            // is taken as its field.
            if (sibling != label && sameLine && g.left() > label->x() && (!field || g.left() < field->x()))
                field = sibling;
        }
        // A label with no field on its line, or ending more than 4 pixels before it, keeps its
        // one-line size.
        if (!field || label->geometry().right() < field->x() - Gap)
            continue;
        // For example, a label at x 10 before a field at x 150 wraps to a width of 150 - 4 - 10 =
        // 136.
        const int width = field->x() - Gap - label->x();
        label->setWordWrap(true);
        const int height = label->heightForWidth(width);
        label->setGeometry(label->x(), field->geometry().center().y() - height / 2, width, height);
    }
}

void TfrmMain::SetStatusText(const QString &text)
{
    // The bar has room for one line: each line break shows as a blank.
    status = text;
    // The unaltered text is kept for StatusText, so a text such as "a\nb" reads back with its line
    // break while the bar shows "a b".
    statusText->setText(QString(text).replace(u'\n', u' '));
}

QString TfrmMain::StatusText() const
{
    return status;
}

void TfrmMain::SetPrompt(UserPrompt *newPrompt)
{
    // A null prompt restores the window's own one.
    prompt = newPrompt ? newPrompt : ownPrompt.get();
}

UserPrompt &TfrmMain::Prompt() const
{
    return *prompt;
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only a show asked for by the program centres the window; spontaneous ones from the window
    // system, such as a restore from minimised, leave it where it is.
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::FormShow()
{
    // Centred each time it is shown; the halves are rounded toward zero.
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        // The frame as far as the platform knows it yet.
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        // The frame is added, so the whole window, not just its client area, is centred.
        const QSize size = this->size().grownBy(frame);
        // For example, a window 1015 pixels wide with its frame on a 1920-pixel screen at x 0 is
        // placed at (1920 - 1015) / 2 = 452.
        move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    }
    // The application's title. Not its display name: the toolkit appends that
    // to every window title.
    QCoreApplication::setApplicationName(TextTable::Text(10001));
}

UserPrompt *TfrmMain::PromptForDialogs() const
{
    // Dialogs get a substituted prompt, or null so that they use their own when the window's own
    // prompt is in use.
    return prompt == ownPrompt.get() ? nullptr : prompt;
}

void TfrmMain::SetAboutForm(TfrmAbout *form)
{
    aboutForm = form;
}

void TfrmMain::mnuHelpAboutClick()
{
    DialogOf(aboutForm).exec();
}

void TfrmMain::SetSelectDirectoryForm(TfrmSelectDirectory *form)
{
    selectDirectoryForm = form;
}

TfrmSelectDirectory &TfrmMain::SelectDirectoryForm()
{
    TfrmSelectDirectory &form = DialogOf(selectDirectoryForm);
    // The prompt is handed over on each access, so a prompt substituted after the dialog was
    // created still reaches it.
    form.SetPrompt(PromptForDialogs());
    return form;
}

TfrmCompare &TfrmMain::CompareForm()
{
    return DialogOf(compareForm);
}

TfrmWriteRadioCodes &TfrmMain::WriteRadioCodesForm()
{
    TfrmWriteRadioCodes &form = DialogOf(writeRadioCodesForm);
    form.SetPrompt(PromptForDialogs());
    return form;
}

void TfrmMain::mnuFileHistoryClick()
{
    ServiceLog &log = deviceCommands->ServiceLogOf();
    QString backup;
    // The callback's result is the dialog's answer, or, when Ask returns false, what the log's
    // Failed makes of the error it filled.
    const bool read = log.Browse([&](QSqlDatabase &db) {
        QSqlError error;
        return DialogOf(historyForm).Ask(db, backup, error) || log.Failed(error);
    });
    // A notice from the log is shown whether or not the read succeeded.
    if (const QString notice = log.TakeNotice(); !notice.isEmpty())
        Prompt().MessageText(UserPrompt::Kind::Information, notice);
    if (!read) {
        Prompt().MessageText(UserPrompt::Kind::Error, TextTable::Format(11722, {log.LastError()}));
        return;
    }
    // A backup chosen in the dialog is opened through the Open command's path, with its checks,
    // title and messages.
    if (!backup.isEmpty())
        m_files->OpenFile(backup);
}

void TfrmMain::FormCreate(const QString &programFolder, const QStringList &arguments)
{
    // The order matters: the directories and settings come before the lists that read them, the
    // lists before New shows a configuration in the fields, and New before the command-line file,
    // which replaces that configuration when one can be loaded.
    SetUpDirectories(programFolder, arguments);
    FillLists();
    mnuFileNewClick();
    m_files->OpenCommandLineFile(arguments);
}

void TfrmMain::SetUpDirectories(const QString &programFolder, const QStringList &arguments)
{
    setAcceptDrops(true);
    // A file dropped on an edit field is the window's drop too: no field takes
    // the path that some file managers offer beside the file as text.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setAcceptDrops(false);
    // The three folders are copied into the window's members, which the file dialogs, New and the
    // default-folder command read.
    const DataSetupResult setup = DataSetup::SetUpDataDirectories(m_ini, programFolder, arguments);
    ProgramDataDirectory = setup.Directories.ProgramDataDirectory;
    StandardConfigDirectory = setup.Directories.StandardConfigDirectory;
    DefaultConfigDirectory = setup.Directories.DefaultConfigDirectory;
    // Reported, then start-up goes on: the window still needs its lists,
    // texts and a configuration.
    if (!setup.WriteError.isEmpty())
        Prompt().MessageText(UserPrompt::Kind::Error, setup.WriteError);
}

void TfrmMain::UpdateTitle()
{
    QString first;
    switch (m_data.ConfigOrigin) {
    case Origin::New:
        first = TextTable::Text(11417);
        break;
    case Origin::Opened:
    case Origin::Saved:
        first = KelmFileName::NamePart(m_data.CurrentFileName);
        break;
    case Origin::ReadFromUnit:
        first = TextTable::Text(11601);
        break;
    case Origin::WrittenToUnit:
        // A written-to-unit configuration keeps whatever title it had.
        return;
    }
    // The title is the origin's first part, then a dash and the application's title text.
    setWindowTitle(TextTable::FormatPattern(QStringLiteral("%s - %s"), {first, TextTable::Text(10001)}));
}

void TfrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying URLs are accepted, so dropEvent only ever sees file lists.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths.append(LocalFile::FromUrl(url));
    // The drop is accepted whatever its contents; HandleDroppedFiles then reports a count other
    // than one or a refused file.
    event->acceptProposedAction();
    m_files->HandleDroppedFiles(paths);
}

void TfrmMain::mnuFileSelectDefaultDirectoryClick()
{
    SelectDirectoryForm().SelectDefaultDirectory(DefaultConfigDirectory, m_ini);
}

void TfrmMain::mnuFileExitClick()
{
    // Cancel, and any other answer such as closing the box, keeps the window open.
    switch (Prompt().Message(UserPrompt::Kind::Information, 11301, {}, UserPrompt::Buttons::YesNoCancel)) {
    case UserPrompt::Answer::Yes:
        // The window closes whatever the save did: a cancelled or failed save included.
        mnuFileSaveClick();
        break;
    case UserPrompt::Answer::No:
        break;
    default:
        return;
    }
    // The device link is closed before the window closes, on both Yes and No.
    deviceCommands->CloseLink();
    close();
}

void TfrmMain::mnuFileNewClick()
{
    m_files->New();
}

void TfrmMain::mnuFileOpenClick()
{
    m_files->Open();
}

void TfrmMain::mnuFileSaveClick()
{
    m_files->Save();
}

void TfrmMain::mnuFileSaveAsClick()
{
    m_files->SaveAs();
}

void TfrmMain::pumnuViewClick()
{
    m_fields->ShowRegionRule();
}
