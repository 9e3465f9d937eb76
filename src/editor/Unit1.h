#pragma once

#include "FieldBinding.h"
#include "FileCommands.h"
#include "KelmData.h"
#include "KelmIni.h"
#include "UserPrompt.h"
#include "ValueLists.h"

#include <QMainWindow>
#include <QRect>

#include <memory>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;

namespace Ui {
class frmMain;
}

// The editor's main window: one fixed-size form that shows one configuration.
// The controls come from frmMain.ui; every control's objectName is its name in
// the layout. The window holds the layout, menus, title and status bar; its
// fields are bound to the image by FieldBinding, and the File menu's commands
// are FileCommands.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The layout is drawn in pixels for an 8-point font at 96 dpi. Here it is
    // shown with DejaVu Sans at FontPixelSize and every position and size
    // multiplied by LayoutScale, so that the longest labels keep clear of their
    // fields while the arrangement stays as drawn.
    static constexpr int FontPixelSize = 11;
    static constexpr double LayoutScale = 1.2;
    static int Scaled(int designPixels);
    static QRect Scaled(const QRect &designRect);

    // Message boxes and file questions go through this; tests pass a scripted
    // stand-in. nullptr restores the real boxes.
    void SetPrompt(UserPrompt *prompt);
    UserPrompt &Prompt() const;
    // The About box created at start; without one the window makes its own.
    void SetAboutForm(class TfrmAbout *form);

    // Loads the value lists from "Values.ini" at the path of Ini() and fills
    // the window's drop-down lists from them.
    void FillLists();
    // Sets the texts of menus, group boxes and labels from the text table.
    void SetTexts();

    // The status bar's single text, shown on one line.
    void SetStatusText(const QString &text);
    QString StatusText() const;
    // The title names where the configuration came from.
    void UpdateTitle();

    // The edited configuration.
    KelmData &Data() { return m_data; }
    // "Values.ini": the settings the start-up and the default folder write.
    KelmIni &Ini() { return m_ini; }
    // The value lists behind the drop-down lists, one per kind of list.
    const ValueLists &Lists() const { return m_lists; }
    // The window's collaborators.
    FieldBinding &Fields() { return *m_fields; }
    FileCommands &Files() { return *m_files; }

    // Menu commands.
    void mnuFileNewClick();
    void mnuFileOpenClick();
    void mnuFileSaveClick();
    void mnuFileSaveAsClick();
    void mnuFileSelectDefaultDirectoryClick();
    void mnuFileExitClick();
    void mnuComReadFromDeviceClick();
    void mnuComWriteToDeviceClick();
    void mnuComChangeDeviceRadioCodesClick();
    void mnuComCompareWithDeviceClick();
    void mnuFileHistoryClick();
    void mnuHelpAboutClick();
    // The region list's pop-up menu: the selected region's summer-time rule.
    void pumnuViewClick();

    // The creation handler, run once right after construction: data folders
    // and files from programFolder, the value lists, the default configuration
    // and a file named among arguments (the positional command-line arguments).
    void FormCreate(const QString &programFolder, const QStringList &arguments);

    // Start-up's directories; the first two end with '/'.
    QString ProgramDataDirectory;
    QString StandardConfigDirectory;
    QString DefaultConfigDirectory;

    // The start-up's data set-up: accepts dropped files, installs Values.ini
    // and Default.bin from programFolder and settles the directories;
    // arguments are the positional command-line arguments.
    void SetUpDirectories(const QString &programFolder, const QStringList &arguments);
    // The default folder dialog that File > "Välj standardmapp..." shows;
    // made on first use when none was given.
    void SetSelectDirectoryForm(class TfrmSelectDirectory *form);

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::unique_ptr<Ui::frmMain> ui;
    std::unique_ptr<UserPrompt> ownPrompt;
    class TfrmAbout *aboutForm = nullptr;
    // What the dialogs should ask through: the window's scripted prompt when a
    // test set one, else nullptr so each dialog parents its own boxes.
    UserPrompt *PromptForDialogs() const;
    // A dialog of the window: the one given at start, or one made on first use.
    template <class Dialog> Dialog &DialogOf(Dialog *&dialog)
    {
        if (!dialog)
            dialog = new Dialog(this);
        return *dialog;
    }
    UserPrompt *prompt = nullptr;
    QLabel *statusText = nullptr;
    QString status;
    QMenu *pumnuDST = nullptr;

    KelmData m_data;
    KelmIni m_ini;
    ValueLists m_lists;
    std::unique_ptr<FieldBinding> m_fields;
    std::unique_ptr<FileCommands> m_files;

    void FormShow();
    void ApplyDesignMetrics();
    void NameMenuSeparators();
    void ConnectMenus();
    void SetUpRegionPopup();
    void FitLabelsToTexts();

    class TfrmSelectDirectory *selectDirectoryForm = nullptr;
    class TfrmCompare *compareForm = nullptr;
    class TfrmHistory *historyForm = nullptr;
    class TfrmWriteRadioCodes *writeRadioCodesForm = nullptr;
    class TfrmSelectDirectory &SelectDirectoryForm();
    class TfrmCompare &CompareForm();
    class TfrmWriteRadioCodes &WriteRadioCodesForm();

    // Device commands: the Communication menu's collaborator runs them.
public:
    // The link every device command of this window uses.
    class KelmLink &DeviceLink();
    // The radio-codes dialog created at start; without one the window makes its own.
    void SetWriteRadioCodesForm(class TfrmWriteRadioCodes *form);
    // True while a device command runs; no device command starts meanwhile.
    bool DeviceCommandRunning() const;
    // --demo: the status bar says for good that the unit is simulated.
    void ShowSimulatedUnit(const QString &devicePath);

private:
    friend class WindowDeviceCommands;
    std::unique_ptr<class WindowDeviceCommands> deviceCommands;
};
