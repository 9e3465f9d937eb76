/*
 * Runs the main window's file side: start-up, File > New, Open, Save, Save As, dropped files, a
 * file named on the command line and the service-log history. A file being loaded goes into
 * KelmData.ReadBackImage, and TakeLoadedFile shows it in the controls and copies it into
 * EditedImage. A save first packs the controls into EditedImage, then writes that image to
 * CurrentFileName. KelmData.ConfigOrigin is the shared state: it picks the window title, whether
 * Save needs a file name and where the file dialogs start. FormCreate fixes the start-up order the
 * other steps depend on.
 */
#include "Unit1.h"

#include "CommandLine.h"
#include "CompareDialog.h"
#include "HistoryDialog.h"
#include "ConfigFile.h"
#include "DataSetup.h"
#include "KelmLink.h"
#include "KelmFileName.h"
#include "LocalFile.h"
#include "ServiceLog.h"
#include "WindowDeviceCommands.h"
#include "SelectFolder.h"
#include "TextId.h"
#include "TextTable.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QSqlError>
#include <QUrl>

#include <algorithm>

namespace {
// The file dialogs' filter: text 11416 followed by " (*", the extension from KelmFileName and ")".
QString OpenSaveFilter()
{
    return TextTable::Text(11416) + QStringLiteral(" (*") + QLatin1String(KelmFileName::Extension)
           + QLatin1Char(')');
}
}

// The caller must already have loaded the file into ReadBackImage. Returns the address of the
// first field that could not be shown, or a negative number when every field was shown. In the
// refused case the message has already been given here.
int TfrmMain::TakeLoadedFile(const QString &fileName)
{
    KelmData.CurrentFileName = fileName;
    KelmData.ConfigOrigin = Origin::Opened;
    UpdateTitle();
    QString fieldName;
    const int failed = ImageToControls(KelmData.ReadBackImage, Origin::Opened, fieldName);
    if (failed >= 0)
        ShowConversionMessage(KelmData.ReadBackImage, failed, fieldName);
    // The image is taken even when a field could not be shown.
    std::copy_n(KelmData.ReadBackImage.begin(), ImageSize, KelmData.EditedImage.begin());
    return failed;
}

void TfrmMain::SetSelectDirectoryForm(TfrmSelectDirectory *form)
{
    selectDirectoryForm = form;
}

// The prompt is handed over on every call, so a prompt set after the dialog was made still reaches
// it.
TfrmSelectDirectory &TfrmMain::SelectDirectoryForm()
{
    if (!selectDirectoryForm)
        selectDirectoryForm = new TfrmSelectDirectory(this);
    selectDirectoryForm->SetPrompt(PromptForDialogs());
    return *selectDirectoryForm;
}

void TfrmMain::SetCompareForm(TfrmCompare *form)
{
    compareForm = form;
}

// Made on first use with the window as its Qt parent, so the window deletes it.
TfrmCompare &TfrmMain::CompareForm()
{
    if (!compareForm)
        compareForm = new TfrmCompare(this);
    return *compareForm;
}

void TfrmMain::SetHistoryForm(TfrmHistory *form)
{
    historyForm = form;
}

TfrmHistory &TfrmMain::HistoryForm()
{
    if (!historyForm)
        historyForm = new TfrmHistory(this);
    return *historyForm;
}

void TfrmMain::mnuFileHistoryClick()
{
    // Browse runs the lambda against the log's database. When Ask returns false, the lambda's
    // result is what log.Failed makes of the error. The notice is shown before the failure check,
    // so it appears either way. A backup picked in the dialog is opened by the same path as File >
    // Open.
    ServiceLog &log = deviceCommands->ServiceLogOf();
    QString backup;
    const bool read = log.Browse([&](QSqlDatabase &db) {
        QSqlError error;
        return HistoryForm().Ask(db, backup, error) || log.Failed(error);
    });
    if (const QString notice = log.TakeNotice(); !notice.isEmpty())
        Prompt().MessageText(UserPrompt::Kind::Information, notice);
    if (!read) {
        Prompt().MessageText(UserPrompt::Kind::Error, TextTable::Format(11722, {log.LastError()}));
        return;
    }
    if (!backup.isEmpty())
        OpenFile(backup);
}

// The order matters: New reads the default file from ProgramDataDirectory, which only
// SetUpDirectories settles. New also sets list rows, which need the filled lists. A command-line
// file comes last so that it replaces the default configuration.
void TfrmMain::FormCreate(const QString &programFolder, const QStringList &arguments)
{
    SetUpDirectories(programFolder, arguments);
    FillLists();
    mnuFileNewClick();
    OpenCommandLineFile(arguments);
}

void TfrmMain::SetUpDirectories(const QString &programFolder, const QStringList &arguments)
{
    setAcceptDrops(true);
    // A file dropped on an edit field is the window's drop too: no field takes
    // the path that some file managers offer beside the file as text.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setAcceptDrops(false);
    const DataSetupResult setup = DataSetup::SetUpDataDirectories(KelmIni, programFolder, arguments);
    ProgramDataDirectory = setup.Directories.ProgramDataDirectory;
    StandardConfigDirectory = setup.Directories.StandardConfigDirectory;
    DefaultConfigDirectory = setup.Directories.DefaultConfigDirectory;
    // Reported, then start-up goes on: the window still needs its lists,
    // texts and a configuration.
    if (!setup.WriteError.isEmpty())
        Prompt().MessageText(UserPrompt::Kind::Error, setup.WriteError);
}

// A configuration written to the unit keeps its previous title. Example: an opened file gives its
// name part, " - ", then text 10001.
void TfrmMain::UpdateTitle()
{
    QString first;
    switch (KelmData.ConfigOrigin) {
    case Origin::New:
        first = TextTable::Text(11417);
        break;
    case Origin::Opened:
    case Origin::Saved:
        first = KelmFileName::NamePart(KelmData.CurrentFileName);
        break;
    case Origin::ReadFromUnit:
        first = TextTable::Text(11601);
        break;
    case Origin::WrittenToUnit:
        return;
    }
    setWindowTitle(TextTable::FormatPattern(QStringLiteral("%s - %s"), {first, TextTable::Text(10001)}));
}

void TfrmMain::ShowConversionMessage(const ImageBuffer &image, int address, const QString &fieldName)
{
    Prompt().Message(UserPrompt::Kind::Error, 11418,
                     {fieldName, QString::number(address), QString::number(image[address])});
}

// Uses the current file's folder unless the configuration is new, no file name is set or that
// folder no longer exists. In those cases it falls back to the default folder.
QString TfrmMain::DialogStartFolder() const
{
    if (KelmData.ConfigOrigin != Origin::New) {
        const QString folder = QFileInfo(KelmData.CurrentFileName).absolutePath();
        if (!KelmData.CurrentFileName.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return DefaultConfigDirectory;
}

// A nonzero result of LoadDefault is a text number, shown as the error. The origin then stays as
// it was and the status bar is cleared. The default file goes straight into EditedImage;
// ReadBackImage is not touched.
void TfrmMain::mnuFileNewClick()
{
    if (int refused = ConfigFile::LoadDefault(ProgramDataDirectory + QLatin1String(DataSetup::DefaultFile),
                                              KelmData.EditedImage)) {
        Prompt().Message(UserPrompt::Kind::Error, refused);
        SetStatusText(QString());
        return;
    }
    KelmData.ConfigOrigin = Origin::New;
    QString fieldName;
    const int failed = ImageToControls(KelmData.EditedImage, Origin::New, fieldName);
    if (failed >= 0)
        ShowConversionMessage(KelmData.EditedImage, failed, fieldName);
    SetStatusText(TextTable::Text(11438));
    UpdateTitle();
}

void TfrmMain::mnuFileOpenClick()
{
    const QString chosen = Prompt().OpenFileName(TextTable::Text(11302), DialogStartFolder(), OpenSaveFilter());
    if (chosen.isEmpty())
        return;
    OpenFile(chosen);
}

// Only FileNotFound gets the file name as an argument. The information box appears only when every
// field was shown, since a refused field already had its own message. The status text is set in
// both cases.
void TfrmMain::OpenFile(const QString &chosen)
{
    const QString fileName = KelmFileName::WithDefaultExtension(chosen);
    if (int refused = ConfigFile::LoadOpened(fileName, KelmData.ReadBackImage)) {
        const QStringList args = refused == TextId::FileNotFound ? QStringList{fileName} : QStringList{};
        Prompt().Message(UserPrompt::Kind::Error, refused, args);
        return;
    }
    const QStringList name{KelmFileName::NamePart(fileName)};
    if (TakeLoadedFile(fileName) < 0)
        Prompt().Message(UserPrompt::Kind::Information, 11435, name);
    SetStatusText(TextTable::Format(11435, name));
}

// Returns true when every field packed. Otherwise error 11419 names the refused field and its
// content, and the caller stops.
bool TfrmMain::PackForSave()
{
    QString fieldContent;
    QString fieldName;
    if (ControlsToImage(KelmData.EditedImage, Origin::Saved, fieldContent, fieldName) < 0)
        return true;
    Prompt().Message(UserPrompt::Kind::Error, 11419, {fieldName, fieldContent});
    SetStatusText(QString());
    return false;
}

// A special file gets message 11662 with its native path and the save's reason. Any other failure
// gets the general message 11412.
void TfrmMain::WriteEditedImage()
{
    QString reason;
    if (ConfigFile::Save(KelmData.EditedImage, KelmData.CurrentFileName, &reason))
        SetStatusText(TextTable::Text(11415));
    else if (ConfigFile::IsSpecial(KelmData.CurrentFileName))
        Prompt().Message(UserPrompt::Kind::Error, 11662,
                         {QDir::toNativeSeparators(KelmData.CurrentFileName), reason});
    else
        Prompt().Message(UserPrompt::Kind::Error, 11412);
}

// Only an opened or saved configuration has a file of its own. New, read-from-unit and
// written-to-unit configurations go to Save As.
void TfrmMain::mnuFileSaveClick()
{
    if (KelmData.ConfigOrigin != Origin::Opened && KelmData.ConfigOrigin != Origin::Saved) {
        mnuFileSaveAsClick();
        return;
    }
    if (!PackForSave())
        return;
    WriteEditedImage();
    UpdateTitle();
}

// Packing comes before the file dialog, so a refused field stops the save before any name is asked
// for. The name and origin are set before writing and stay set even if the write fails.
void TfrmMain::mnuFileSaveAsClick()
{
    if (!PackForSave())
        return;
    const QString chosen
        = Prompt().SaveFileName(TextTable::Text(11414), DialogStartFolder(), OpenSaveFilter(), QString());
    if (chosen.isEmpty())
        return;
    const QString fileName = KelmFileName::WithKelmExtension(chosen);
    if (QFileInfo::exists(fileName)) {
        if (ConfigFile::IsReadOnly(fileName)) {
            Prompt().Message(UserPrompt::Kind::Information, 11303);
            return;
        }
        if (Prompt().Message(UserPrompt::Kind::Information, 11413, {}, UserPrompt::Buttons::YesNo)
            != UserPrompt::Answer::Yes)
            return;
    }
    KelmData.CurrentFileName = fileName;
    KelmData.ConfigOrigin = Origin::Saved;
    WriteEditedImage();
    UpdateTitle();
}

// Exactly one path is taken; none or several gives message 11436. After a load, the status bar is
// cleared when a field was refused and shows text 11435 otherwise.
void TfrmMain::HandleDroppedFiles(const QStringList &paths)
{
    if (paths.size() != 1) {
        SetStatusText(QString());
        Prompt().Message(UserPrompt::Kind::Error, 11436);
        return;
    }
    const QString &fileName = paths.first();
    if (int refused = ConfigFile::LoadDropped(fileName, KelmData.ReadBackImage)) {
        SetStatusText(QString());
        Prompt().Message(UserPrompt::Kind::Error, refused);
        return;
    }
    if (TakeLoadedFile(fileName) >= 0)
        SetStatusText(QString());
    else
        SetStatusText(TextTable::Format(11435, {KelmFileName::NamePart(fileName)}));
}

// Any drag carrying URLs is accepted; the count and the file itself are checked only at the drop.
void TfrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths.append(LocalFile::FromUrl(url));
    event->acceptProposedAction();
    HandleDroppedFiles(paths);
}

// Does nothing when no argument names an existing file, so the default configuration stays. Unlike
// a drop, text 11435 is shown even when a field was refused.
void TfrmMain::OpenCommandLineFile(const QStringList &arguments)
{
    const QString fileName = CommandLine::FirstExistingFile(arguments);
    if (fileName.isEmpty())
        return;
    if (int refused = ConfigFile::LoadCommandLine(fileName, KelmData.ReadBackImage)) {
        Prompt().Message(UserPrompt::Kind::Error, refused);
        return;
    }
    TakeLoadedFile(fileName);
    SetStatusText(TextTable::Format(11435, {KelmFileName::NamePart(fileName)}));
}

void TfrmMain::mnuFileSelectDefaultDirectoryClick()
{
    SelectDirectoryForm().SelectDefaultDirectory(DefaultConfigDirectory, KelmIni);
}

// Yes saves, which may open Save As. No skips saving. Cancel, or any other answer, returns without
// closing. The device link is closed before the window.
void TfrmMain::mnuFileExitClick()
{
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
    deviceCommands->CloseLink();
    close();
}
