#pragma once

#include "ConfigImage.h"
#include "FieldForm.h"

#include <QString>
#include <QStringList>

class FieldBinding;
class KelmData;
class TfrmMain;

// The File menu's commands on the window's configuration: new, open, save,
// save as, a dropped file and the file named on the command line. The model
// loads, checks and writes the files; these ask the person at the window for
// names and answers, move the image through the fields and report in
// messages, status bar and title.
class FileCommands
{
public:
    FileCommands(TfrmMain &window, KelmData &data, FieldBinding &fields);

    // The default configuration from the data folder.
    void New();
    // Asks for a file, then opens it.
    void Open();
    // The Open command for a file already chosen: its checks, name, origin,
    // title and messages.
    void OpenFile(const QString &chosen);
    // Saves to the current file, or asks for one as Save As does when the
    // configuration came from no file.
    void Save();
    void SaveAs();
    // Files dropped on the window: one configuration file is opened.
    void HandleDroppedFiles(const QStringList &paths);
    // Opens the first argument that names an existing file, after the rest of
    // the start-up; arguments are the positional command-line arguments.
    void OpenCommandLineFile(const QStringList &arguments);

private:
    TfrmMain &window;
    KelmData &data;
    FieldBinding &fields;

    QString DialogStartFolder() const;
    void ShowConversionMessage(const ImageBuffer &image, const FieldRefusal &refused);
    // Takes a file that passed its load checks: name, origin, title, the
    // controls and the edited image; false when a field could not be shown
    // (its message already given).
    bool TakeLoadedFile(const QString &fileName);
    // ControlsToImage for a save; false, after its message, when a field is refused.
    bool PackForSave();
    void WriteEditedImage();
};
