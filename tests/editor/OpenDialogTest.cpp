#include "FilesFixture.h"

#include "ModalSupport.h"
#include "QtUserPrompt.h"

#include <QFileDialog>

namespace {

// The scripted person at the screen, but with the toolkit's own open dialog,
// in which the test enters a name.
class OpenDialogPrompt : public ScriptedPrompt
{
public:
    QString OpenFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        return QtUserPrompt(nullptr).OpenFileName(title, folder, filter);
    }
};

class OpenDialog : public FilesFixture
{
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        Start();
        window->SetPrompt(&person);
    }

    OpenDialogPrompt person;
};

// Every name entered in the dialog reaches the Open command, which adds the
// extension to a bare name and reports a missing file itself.
TEST_F(OpenDialog, HandsTheEnteredNameToTheCommand)
{
    const QString folder = window->DefaultConfigDirectory;
    ASSERT_TRUE(WriteImage(folder + QStringLiteral("/Dörr3.Kelm"), Image(0x33)));
    struct Case
    {
        const char *entered;
        QList<int> messages;
        const char *file; // the file opened, or named by 11441
    };
    const Case cases[] = {
        {"Dörr3", {11435}, "Dörr3.Kelm"},
        {"Dörr3.Kelm", {11435}, "Dörr3.Kelm"},
        {"Saknas", {11441}, "Saknas.Kelm"},
        {"Saknas.Kelm", {11441}, "Saknas.Kelm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entered);
        window->mnuFileNewClick();
        person.Clear();
        ModalSupport::WhenModalOpens([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            ModalSupport::EnterNameAndAccept(dialog, QString::fromUtf8(c.entered));
        });

        window->mnuFileOpenClick();

        const QString file = QDir(folder).filePath(QString::fromUtf8(c.file));
        EXPECT_EQ(person.Numbers(), c.messages);
        if (c.messages == QList<int>{11441}) {
            ASSERT_EQ(person.shown.size(), 1);
            EXPECT_EQ(person.shown[0].text, TextTable::Format(11441, {file}));
            EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
        } else {
            EXPECT_EQ(window->Data().CurrentFileName, file);
            EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
            EXPECT_EQ(Edited(), Bytes(Image(0x33)));
        }
    }
}

} // namespace
