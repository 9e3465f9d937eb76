/*
 * Tests the File Exit command and the default configuration folder dialog of the editor window.
 * Exit is driven by answers queued on the scripted prompt. Each test checks the question shown,
 * whether Save asked for a name, whether a file was written and whether the window closed. The
 * folder tests attach a TfrmSelectDirectory to the window. A zero-delay timer, set before the menu
 * command, types and clicks inside the dialog while the command shows it. The result is checked
 * both on the window and in the stored Setup setting.
 */
#include "FilesFixture.h"

#include "KelmIni.h"
#include "SelectFolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using Answer = UserPrompt::Answer;

// Shows the window first so that closing it can be observed through isVisible.
class ExitCommand : public FilesFixture
{
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        Start();
        window->show();
        prompt.Clear();
    }
};

TEST_F(ExitCommand, AsksWhetherToSaveAndClosesUnlessCancelled)
{
    struct Case
    {
        Answer answer;
        bool saveAsked;
        bool closed;
    };
    // Cancel keeps the window open, No closes without saving, and Yes runs Save and then closes.
    for (const Case &c : {Case{Answer::Cancel, false, false}, Case{Answer::No, false, true},
                          Case{Answer::Yes, true, true}}) {
        SCOPED_TRACE(int(c.answer));
        // The window is shown again in each case because an earlier case may have closed it. The
        // queues are emptied so the counts cover only this case.
        window->show();
        prompt.Clear();
        prompt.fileQuestions.clear();
        prompt.answers.enqueue(c.answer);

        window->mnuFileExitClick();

        // The first message is the 11301 question with Yes, No and Cancel buttons, shown before
        // any save.
        ASSERT_FALSE(prompt.shown.isEmpty());
        EXPECT_EQ(prompt.shown[0].textNumber, 11301);
        EXPECT_EQ(prompt.shown[0].kind, UserPrompt::Kind::Information);
        EXPECT_EQ(prompt.shown[0].buttons, UserPrompt::Buttons::YesNoCancel);
        // After New, Save asks for a name; the scripted person cancels it.
        EXPECT_EQ(prompt.fileQuestions.size(), c.saveAsked ? 1 : 0);
        EXPECT_EQ(window->isVisible(), !c.closed);
    }
}

// With an opened file, Yes saves over it without asking for a name, so the typed 17 lands at
// InPassageDelay in that file.
TEST_F(ExitCommand, YesSavesTheOpenedFileThenCloses)
{
    const QString path = Path("work/Dörr3.Kelm");
    ASSERT_TRUE(WriteImage(path, Image(0x33)));
    window->Files().HandleDroppedFiles({path});
    window->findChild<QLineEdit *>("edtInPassageDelay")->setText(QStringLiteral("17"));
    prompt.answers.enqueue(Answer::Yes);

    window->mnuFileExitClick();

    EXPECT_EQ(quint8(TestSupport::ReadAll(path)[Addr::InPassageDelay]), 17);
    EXPECT_FALSE(window->isVisible());
}

// The cleared field makes the save fail with 11419 after the question, yet the window still
// closes.
TEST_F(ExitCommand, YesClosesEvenWhenTheSaveFails)
{
    const QString path = Path("work/Dörr3.Kelm");
    ASSERT_TRUE(WriteImage(path, Image(0x33)));
    window->Files().HandleDroppedFiles({path});
    window->findChild<QLineEdit *>("edtInPassageDelay")->setText(QString());
    prompt.answers.enqueue(Answer::Yes);

    window->mnuFileExitClick();

    EXPECT_EQ(prompt.Numbers(), QList<int>({11301, 11419}));
    EXPECT_FALSE(window->isVisible());
}

// The close box skips the save question: close() returns true and nothing is shown.
TEST_F(ExitCommand, TheCloseBoxAsksNothing)
{
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// Gives the window its own folder dialog using the fixture's prompt, so Browse takes its folder
// from the queued directories.
class DefaultFolderCommand : public FilesFixture
{
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        Start();
        dialog = std::make_unique<TfrmSelectDirectory>(window.get());
        dialog->SetPrompt(&prompt);
        window->SetSelectDirectoryForm(dialog.get());
        prompt.Clear();
    }

    // Runs the menu command; while the dialog is open, types text (unless
    // null) into its field and presses the named button.
    QString RunDialog(const QString &typed, const char *button)
    {
        // Captured by reference in the timer's lambda, which runs while the menu command is still
        // in the dialog, so the text shown on opening is returned.
        QString shown;
        QTimer::singleShot(0, dialog.get(), [&] {
            auto *field = dialog->findChild<QLineEdit *>("edtActiveConfigDirectory");
            shown = field->text();
            // A null string leaves the field as shown, while an empty but non-null string clears
            // it.
            if (!typed.isNull())
                field->setText(typed);
            dialog->findChild<QPushButton *>(QLatin1String(button))->click();
        });
        window->mnuFileSelectDefaultDirectoryClick();
        return shown;
    }

    QString Stored() const { return window->Ini().ReadSetting("Setup", "ConfigDirectory", "<none>"); }

    std::unique_ptr<TfrmSelectDirectory> dialog;
};

// The dialog opens showing the folder without a trailing separator. OK stores the typed text with
// trailing separators removed, whether or not the folder exists, and an empty field stores empty.
TEST_F(DefaultFolderCommand, OkTakesTheFolderWithoutTrailingSeparator)
{
    struct Case
    {
        const char *what;
        QString before;
        QString typed; // null: left as shown
        QString after;
    };
    const QString folder = Path("work");
    const Case cases[] = {
        {"unchanged", folder, QString(), folder},
        {"a separator from the command line is dropped", folder + "/", QString(), folder},
        {"typed with separators", folder, Path("other//"), Path("other")},
        {"a folder that does not exist", folder, Path("nowhere"), Path("nowhere")},
        {"cleared", folder, QStringLiteral(""), QStringLiteral("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        window->DefaultConfigDirectory = c.before;
        const QString shown = RunDialog(c.typed, "btnOK");
        // The second case shows that the separator is already dropped when the dialog is filled,
        // before anything is typed.
        EXPECT_EQ(shown, folder);
        EXPECT_EQ(window->DefaultConfigDirectory, c.after);
        EXPECT_EQ(Stored(), c.after);
    }
    // After the last case the stored folder is empty, so Open asks from an empty starting folder.
    prompt.fileQuestions.clear();
    window->mnuFileOpenClick();
    EXPECT_EQ(prompt.fileQuestions, QStringList{QString()}) << "the open dialog starts in the new folder";
}

// Browse puts the queued 'program' folder into the dialog, but Cancel discards it. The window's
// folder, trailing separator included, and the stored setting stay as before.
TEST_F(DefaultFolderCommand, CancelChangesNothing)
{
    const QString stored = Stored();
    window->DefaultConfigDirectory = Path("work/");
    prompt.directories.enqueue(Path("program"));
    QTimer::singleShot(0, dialog.get(), [&] {
        dialog->findChild<QPushButton *>("btnBrowse")->click();
        EXPECT_EQ(dialog->Directory(), Path("program"));
        dialog->findChild<QPushButton *>("btnCancel")->click();
    });
    window->mnuFileSelectDefaultDirectoryClick();
    EXPECT_EQ(window->DefaultConfigDirectory, Path("work/"));
    EXPECT_EQ(Stored(), stored);
}

} // namespace
