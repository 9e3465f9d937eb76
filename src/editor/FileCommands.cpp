/*
 * Carries the File commands and the file-based starts of a configuration between the dialogs, the
 * ConfigFile loaders and the field binding. Each file load goes first into the read-back image;
 * only after it passes does TakeLoadedFile record the name and origin, show the image in the
 * controls and copy it into the edited image, so a refused file leaves the edited image and
 * current name as they were. Saving goes the other way: the controls are packed into the edited
 * image before any name is asked for, then WriteEditedImage writes it. Each ConfigFile load
 * returns a nonzero text number when it refuses, and that number becomes the error message.
 */
#include "FileCommands.h"

#include "CommandLine.h"
#include "ConfigFile.h"
#include "DataSetup.h"
#include "FieldBinding.h"
#include "KelmData.h"
#include "KelmFileName.h"
#include "TextTable.h"
#include "Unit1.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
// The dialog filter is one description followed by its pattern in brackets: the table text, then
// "(*" and the program's extension.
QString OpenSaveFilter()
{
    return TextTable::Text(11416) + QStringLiteral(" (*") + QLatin1String(KelmFileName::Extension)
           + QLatin1Char(')');
}
}

FileCommands::FileCommands(TfrmMain &window, KelmData &data, FieldBinding &fields)
    : window(window), data(data), fields(fields)
{
}

// Every successful file load ends here, so dropped and command-line files count as Opened too, and
// Save later writes straight back to them.
bool FileCommands::TakeLoadedFile(const QString &fileName)
{
    data.CurrentFileName = fileName;
    // Origin is set before UpdateTitle, which picks the title's first part by origin.
    data.ConfigOrigin = Origin::Opened;
    window.UpdateTitle();
    // The fields read the read-back image, not the edited one, which still holds the previous
    // configuration until the copy below.
    const std::optional<FieldRefusal> refused = fields.ImageToControls(data.ReadBackImage, Origin::Opened);
    if (refused)
        ShowConversionMessage(data.ReadBackImage, *refused);
    // The image is taken even when a field could not be shown.
    std::copy_n(data.ReadBackImage.begin(), ImageSize, data.EditedImage.begin());
    // The return value only tells callers whether to announce success; the file is taken either
    // way.
    return !refused;
}

void FileCommands::ShowConversionMessage(const ImageBuffer &image, const FieldRefusal &refused)
{
    // The message gets three arguments: the field's name, its address, and the raw value found at
    // that address in the image.
    window.Prompt().Message(UserPrompt::Kind::Error, 11418,
                            {refused.field, QString::number(refused.address), QString::number(image[refused.address])});
}

// Dialogs open in the current file's folder when there is one, else in the default configuration
// folder.
QString FileCommands::DialogStartFolder() const
{
    if (data.ConfigOrigin != Origin::New) {
        const QString folder = QFileInfo(data.CurrentFileName).absolutePath();
        // The name is checked for emptiness, so an empty name never selects a folder, and a folder
        // deleted since is skipped in favour of the default.
        if (!data.CurrentFileName.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return window.DefaultConfigDirectory;
}

void FileCommands::New()
{
    // The default file loads straight into the edited image; a nonzero result is the text number
    // of the error, and the status bar is cleared.
    if (int refused = ConfigFile::LoadDefault(window.ProgramDataDirectory + QLatin1String(DataSetup::DefaultFile),
                                              data.EditedImage)) {
        window.Prompt().Message(UserPrompt::Kind::Error, refused);
        window.SetStatusText(QString());
        return;
    }
    // Origin New makes the title show the unnamed text and makes a later Save act as Save As.
    data.ConfigOrigin = Origin::New;
    if (const std::optional<FieldRefusal> refused = fields.ImageToControls(data.EditedImage, Origin::New))
        ShowConversionMessage(data.EditedImage, *refused);
    window.SetStatusText(TextTable::Text(11438));
    window.UpdateTitle();
}

void FileCommands::Open()
{
    // An empty name means the dialog was cancelled; nothing changes then.
    const QString chosen
        = window.Prompt().OpenFileName(TextTable::Text(11302), DialogStartFolder(), OpenSaveFilter());
    if (chosen.isEmpty())
        return;
    OpenFile(chosen);
}

void FileCommands::OpenFile(const QString &chosen)
{
    // The extension is added only when the chosen name lacks one, so the loader and the messages
    // see the full name.
    const QString fileName = KelmFileName::WithDefaultExtension(chosen);
    // Only the text for a missing file names it; the others take no argument.
    if (int refused = ConfigFile::LoadOpened(fileName, data.ReadBackImage)) {
        window.Prompt().Message(UserPrompt::Kind::Error, refused, {fileName});
        return;
    }
    // The success message is given only when every field could be shown, since a refusal has
    // already had its own message; the status bar names the file in both cases.
    const QStringList name{KelmFileName::NamePart(fileName)};
    if (TakeLoadedFile(fileName))
        window.Prompt().Message(UserPrompt::Kind::Information, 11435, name);
    window.SetStatusText(TextTable::Format(11435, name));
}

// Clears the status bar when a field is refused, so no earlier success text stays beside the
// refusal message.
bool FileCommands::PackForSave()
{
    if (fields.PackOrTell(data.EditedImage, Origin::Saved))
        return true;
    window.SetStatusText(QString());
    return false;
}

void FileCommands::WriteEditedImage()
{
    QString reason;
    // On success the status bar shows the saved text; a special file reports the native path and
    // the writer's reason; any other failure gets the general message without arguments.
    if (ConfigFile::Save(data.EditedImage, data.CurrentFileName, &reason))
        window.SetStatusText(TextTable::Text(11415));
    else if (ConfigFile::IsSpecial(data.CurrentFileName))
        window.Prompt().Message(UserPrompt::Kind::Error, 11662,
                                {QDir::toNativeSeparators(data.CurrentFileName), reason});
    else
        window.Prompt().Message(UserPrompt::Kind::Error, 11412);
}

void FileCommands::Save()
{
    // New, read-from-unit and written-to-unit configurations have no file of their own yet, so
    // Save asks for one.
    if (data.ConfigOrigin != Origin::Opened && data.ConfigOrigin != Origin::Saved) {
        SaveAs();
        return;
    }
    if (!PackForSave())
        return;
    WriteEditedImage();
    window.UpdateTitle();
}

void FileCommands::SaveAs()
{
    // Packing comes before the dialog, so a refused field stops the command before any name is
    // asked for.
    if (!PackForSave())
        return;
    const QString chosen
        = window.Prompt().SaveFileName(TextTable::Text(11414), DialogStartFolder(), OpenSaveFilter(), QString());
    if (chosen.isEmpty())
        return;
    // Unlike Open, the program's extension is forced here, so the file is always saved under its
    // own type.
    const QString fileName = KelmFileName::WithKelmExtension(chosen);
    if (QFileInfo::exists(fileName)) {
        // A read-only file is refused outright; any other existing file needs a Yes to be
        // overwritten, and No or closing the box leaves everything unchanged.
        if (ConfigFile::IsReadOnly(fileName)) {
            window.Prompt().Message(UserPrompt::Kind::Information, 11303);
            return;
        }
        if (window.Prompt().Message(UserPrompt::Kind::Information, 11413, {}, UserPrompt::Buttons::YesNo)
            != UserPrompt::Answer::Yes)
            return;
    }
    // Name and origin are set before the write, so they stay set even when WriteEditedImage
    // reports a failure.
    data.CurrentFileName = fileName;
    data.ConfigOrigin = Origin::Saved;
    WriteEditedImage();
    window.UpdateTitle();
}

void FileCommands::HandleDroppedFiles(const QStringList &paths)
{
    // Exactly one path is accepted: dropping none or several files clears the status bar and shows
    // one error.
    if (paths.size() != 1) {
        window.SetStatusText(QString());
        window.Prompt().Message(UserPrompt::Kind::Error, 11436);
        return;
    }
    const QString &fileName = paths.first();
    // The dropped-file load reports its refusal without the file name, unlike Open.
    if (int refused = ConfigFile::LoadDropped(fileName, data.ReadBackImage)) {
        window.SetStatusText(QString());
        window.Prompt().Message(UserPrompt::Kind::Error, refused);
        return;
    }
    // The status bar names the file only when every field could be shown; otherwise it is cleared,
    // leaving the refusal message alone.
    if (TakeLoadedFile(fileName))
        window.SetStatusText(TextTable::Format(11435, {KelmFileName::NamePart(fileName)}));
    else
        window.SetStatusText(QString());
}

void FileCommands::OpenCommandLineFile(const QStringList &arguments)
{
    // No existing file among the arguments leaves the configuration that New loaded during
    // start-up.
    const QString fileName = CommandLine::FirstExistingFile(arguments);
    if (fileName.isEmpty())
        return;
    if (int refused = ConfigFile::LoadCommandLine(fileName, data.ReadBackImage)) {
        window.Prompt().Message(UserPrompt::Kind::Error, refused);
        return;
    }
    // The status bar names the file even when a field was refused, since TakeLoadedFile has
    // already shown that refusal.
    TakeLoadedFile(fileName);
    window.SetStatusText(TextTable::Format(11435, {KelmFileName::NamePart(fileName)}));
}
