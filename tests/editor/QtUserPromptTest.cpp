/*
 * Drives QtUserPrompt's real message boxes and file dialogs with the toolkit's Swedish translation
 * installed. Each test first registers a callback with WhenModalOpens. That callback gets the
 * modal widget the next prompt call shows. It records what is shown and then closes the widget, so
 * the blocking call can return. The box suite checks the box's position, title, text, icon,
 * Swedish button texts, and the Answer each button or key gives. The file suite checks each
 * dialog's starting folder, filter, suggested name, returned path, cancel result, and the Swedish
 * words in the dialogs' controls.
 */
#include "ModalSupport.h"
#include "QtUserPrompt.h"
#include "TestSupport.h"
#include "TextTable.h"
#include "ToolkitTranslation.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QTreeView>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>


namespace {

using ModalSupport::EnterNameAndAccept;
using ModalSupport::WhenModalOpens;

// Filled in by the callback while the box is open, and compared only after Message returns.
struct Seen
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QStringList buttons;
};

// Null when the box is null or lacks that standard button, which lets the loop below collect only
// the buttons a box really has.
QAbstractButton *Button(QMessageBox *box, QMessageBox::StandardButton which)
{
    return box ? box->button(which) : nullptr;
}

struct BoxCase
{
    UserPrompt::Kind kind;
    UserPrompt::Buttons buttons;
    QMessageBox::StandardButton click; // NoButton: press Escape
    QMessageBox::Icon icon;
    QStringList buttonTexts; // as the toolkit shows them in Swedish
    UserPrompt::Answer answer;
};

// Traced: with Ok alone, Escape still answers Ok; with YesNoCancel, Escape answers Cancel, the
// same as clicking Avbryt.
const BoxCase Boxes[] = {
    {UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QMessageBox::Ok, QMessageBox::Critical, {"OK"},
     UserPrompt::Answer::Ok},
    {UserPrompt::Kind::Warning, UserPrompt::Buttons::Ok, QMessageBox::NoButton, QMessageBox::Warning, {"OK"},
     UserPrompt::Answer::Ok},
    {UserPrompt::Kind::Information, UserPrompt::Buttons::YesNo, QMessageBox::No, QMessageBox::Information,
     {"&Ja", "&Nej"}, UserPrompt::Answer::No},
    {UserPrompt::Kind::Information, UserPrompt::Buttons::YesNoCancel, QMessageBox::Yes, QMessageBox::Information,
     {"&Ja", "&Nej", "Avbryt"}, UserPrompt::Answer::Yes},
    {UserPrompt::Kind::Information, UserPrompt::Buttons::YesNoCancel, QMessageBox::Cancel,
     QMessageBox::Information, {"&Ja", "&Nej", "Avbryt"}, UserPrompt::Answer::Cancel},
    {UserPrompt::Kind::Information, UserPrompt::Buttons::YesNoCancel, QMessageBox::NoButton,
     QMessageBox::Information, {"&Ja", "&Nej", "Avbryt"}, UserPrompt::Answer::Cancel},
};

class QtUserPromptBoxes : public ::testing::Test
{
protected:
    // Runs once before the suite's first test; the installed translation gives the standard
    // buttons their Swedish texts.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(ToolkitTranslation::Install(QStringLiteral("sv")));
        // The box's title is the tool's own, whatever the application is called.
        QCoreApplication::setApplicationName(QStringLiteral("kelm-programmer"));
    }
    // Declared before prompt, so it already exists when prompt is built with its address.
    QWidget owner;
    QtUserPrompt prompt{&owner};
};

// A box whose parent is not shown (a dialog still being filled) sits centred
// over the shown window above it; with a shown parent, over that parent.
TEST_F(QtUserPromptBoxes, BoxSitsCentredOverTheShownWindowItBelongsTo)
{
    // Only owner is shown; hiddenDialog is its child and never shown, so both rounds expect the
    // box centred over owner.
    owner.setGeometry(200, 150, 700, 500);
    owner.show();
    QWidget hiddenDialog(&owner, Qt::Dialog);
    hiddenDialog.setGeometry(0, 0, 300, 200);
    for (QWidget *parent : {static_cast<QWidget *>(&owner), &hiddenDialog}) {
        SCOPED_TRACE(parent == &owner ? "shown parent" : "hidden parent");
        QtUserPrompt boxPrompt(parent);
        QPoint centre;
        QString title;
        WhenModalOpens([&](QWidget *modal) {
            centre = modal->frameGeometry().center();
            title = modal->windowTitle();
            qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
        });
        boxPrompt.Message(UserPrompt::Kind::Error, 11429, {}, UserPrompt::Buttons::Ok);
        // Two pixels of Manhattan distance allow for rounding when an odd size is halved.
        EXPECT_LE((centre - owner.frameGeometry().center()).manhattanLength(), 2);
        EXPECT_EQ(title, TextTable::Text(10001));
    }
}

// During start-up no window of the tool shows yet: the box sits centred on
// the screen, not where the hidden window happens to be.
TEST_F(QtUserPromptBoxes, BoxBeforeAnyWindowShowsSitsCentredOnTheScreen)
{
    // Owner is never shown in this test, so the expected centre is the screen's available area,
    // not this rectangle.
    owner.setGeometry(0, 0, 300, 200);
    QPoint centre;
    QRect screenArea;
    WhenModalOpens([&](QWidget *modal) {
        centre = modal->frameGeometry().center();
        screenArea = modal->screen()->availableGeometry();
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    });
    prompt.Message(UserPrompt::Kind::Error, 11422, {}, UserPrompt::Buttons::Ok);
    EXPECT_LE((centre - screenArea.center()).manhattanLength(), 2);
}

TEST_F(QtUserPromptBoxes, BoxShowsTitleTextIconAndSwedishButtonsAndGivesTheAnswer)
{
    for (const BoxCase &c : Boxes) {
        SCOPED_TRACE(c.buttonTexts.join(QLatin1Char(' ')).toStdString() + " click " + std::to_string(c.click));
        Seen seen;
        WhenModalOpens([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            seen.icon = box->icon();
            seen.title = box->windowTitle();
            seen.text = box->text();
            // A fixed order of Ok, Yes, No, Cancel, so seen.buttons lines up with buttonTexts as
            // each case writes them.
            for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                if (QAbstractButton *button = Button(box, b))
                    seen.buttons << button->text();
            // NoButton stands for pressing Escape, per the BoxCase field's comment.
            if (c.click == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                Button(box, c.click)->click();
        });
        const UserPrompt::Answer answer = prompt.Message(c.kind, 11301, {}, c.buttons);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, TextTable::Text(10001));
        EXPECT_EQ(seen.text, TextTable::Text(11301));
        EXPECT_EQ(seen.buttons, c.buttonTexts);
    }
}

// A risky question: Enter and Escape both answer No.
TEST_F(QtUserPromptBoxes, YesNoWithNoTheDefaultAnswersNoToEnterAndEscape)
{
    // Both keys must give No, because with YesNoDefaultNo the box makes No its default button.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool noIsDefault = false;
        WhenModalOpens([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, key);
        });
        EXPECT_EQ(prompt.Message(UserPrompt::Kind::Warning, 11301, {}, UserPrompt::Buttons::YesNoDefaultNo),
                  UserPrompt::Answer::No);
        EXPECT_TRUE(noIsDefault);
    }
}

TEST_F(QtUserPromptBoxes, MessageFillsThePlaceholdersAndKeepsLineBreaks)
{
    QString text;
    WhenModalOpens([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    // The three arguments fill the text's placeholders in order; the expected string shows each
    // one in its place and the table's line breaks kept.
    prompt.Message(UserPrompt::Kind::Error, 11418, {QStringLiteral("Inpassagetid (s)"), QStringLiteral("49"),
                                                    QStringLiteral("250")},
                   UserPrompt::Buttons::Ok);
    EXPECT_EQ(text, QStringLiteral("Fel vid konvertering av data!\nVärdet i fältet 'Inpassagetid (s)' är "
                                   "ogiltigt.\nAdress 49 innehåller 250.\nVar vänlig kontakta VORN Electronics"));
}

// No application name is set here; these tests check dialogs, not box titles.
class QtUserPromptFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ToolkitTranslation::Install(QStringLiteral("sv"))); }

    QTemporaryDir dir;
    QWidget owner;
    QtUserPrompt prompt{&owner};

    // A name inside this test's temporary folder, which is removed with dir.
    QString Path(const QString &name) const { return QDir(dir.path()).filePath(name); }
};

TEST_F(QtUserPromptFiles, OpenStartsInTheFolderWithTheFilterAndGivesTheChosenFile)
{
    // The dialog lists a real 256-byte file, so entering its name selects an existing entry.
    ASSERT_TRUE(TestSupport::WriteAll(Path(QStringLiteral("a.Kelm")), QByteArray(256, 0)));
    QString title, folder;
    QStringList filters;
    WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        EnterNameAndAccept(dialog, QStringLiteral("a.Kelm"));
    });
    const QString chosen = prompt.OpenFileName(QStringLiteral("Öppna"), dir.path(), QStringLiteral("KELM konfiguration (*.Kelm)"));
    EXPECT_EQ(chosen, Path(QStringLiteral("a.Kelm")));
    EXPECT_EQ(title, QStringLiteral("Öppna"));
    // Both sides go through absolutePath, so two spellings of the same folder still compare equal.
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(filters, QStringList{QStringLiteral("KELM konfiguration (*.Kelm)")});
}

TEST_F(QtUserPromptFiles, CancelGivesTheEmptyText)
{
    // A callback serves one modal, so each of the two calls gets its own.
    WhenModalOpens([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_TRUE(prompt.OpenFileName(QStringLiteral("Öppna"), dir.path(), QString()).isEmpty());
    WhenModalOpens([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_TRUE(prompt.ExistingDirectory(QStringLiteral("Välj"), dir.path()).isEmpty());
}

TEST_F(QtUserPromptFiles, SaveSuggestsTheNameAndLeavesTheOverwriteQuestionToTheCaller)
{
    // The name entered below already exists, and the expected result is simply that path, as the
    // test's name says.
    ASSERT_TRUE(TestSupport::WriteAll(Path(QStringLiteral("old.Kelm")), QByteArray(256, 0)));
    QStringList suggested;
    WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        suggested = dialog->selectedFiles();
        EnterNameAndAccept(dialog, QStringLiteral("old.Kelm"));
    });
    const QString chosen = prompt.SaveFileName(QStringLiteral("Spara som"), dir.path(),
                                               QStringLiteral("KELM konfiguration (*.Kelm)"), QStringLiteral("ny.Kelm"));
    EXPECT_EQ(chosen, Path(QStringLiteral("old.Kelm")));
    // The suggested name shows up as a full path inside the starting folder.
    EXPECT_EQ(suggested, QStringList{Path(QStringLiteral("ny.Kelm"))});
}

TEST_F(QtUserPromptFiles, FolderBrowserGivesTheChosenFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Konfig")));
    QString folder;
    WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        EnterNameAndAccept(dialog, QStringLiteral("Konfig"));
    });
    EXPECT_EQ(prompt.ExistingDirectory(QStringLiteral("Välj standardmapp"), dir.path()), Path(QStringLiteral("Konfig")));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
}

// The toolkit's dialogs show our catalogue's words, not the English ones the
// system's Swedish catalogue lacks.
TEST_F(QtUserPromptFiles, FileDialogsAndTheFolderBrowserSpeakSwedish)
{
    // A child of the file dialog by object name, and whether its tooltip or its label text is
    // compared.
    struct Word
    {
        const char *object;
        bool toolTip;
        const char *text;
    };
    const Word fileWords[] = {
        {"lookInLabel", false, "Leta i:"},          {"fileNameLabel", false, "Fil&namn:"},
        {"fileTypeLabel", false, "Filformat:"},      {"backButton", true, "Bakåt"},
        {"forwardButton", true, "Framåt"},          {"toParentButton", true, "Överordnad mapp"},
        {"newFolderButton", true, "Skapa ny mapp"}, {"listModeButton", true, "Lista"},
        {"detailModeButton", true, "Detaljer"},
    };
    struct DialogCase
    {
        const char *name;
        std::function<QString()> open;
        QStringList buttons;
        const char *nameLabel;
    };
    const DialogCase dialogs[] = {
        {"open", [&] { return prompt.OpenFileName("Öppna", dir.path(), "KELM konfiguration (*.Kelm)"); },
         {"&Öppna", "Avbryt"}, "Fil&namn:"},
        {"save", [&] { return prompt.SaveFileName("Spara som", dir.path(), "KELM konfiguration (*.Kelm)", {}); },
         {"&Spara", "Avbryt"}, "Fil&namn:"},
        {"folder", [&] { return prompt.ExistingDirectory("Välj ny standardmapp", dir.path()); },
         {"&Välj", "Avbryt"}, "Mapp:"},
    };
    for (const DialogCase &d : dialogs) {
        SCOPED_TRACE(d.name);
        QStringList seenButtons;
        QHash<QString, QString> seen;
        QStringList headers;
        WhenModalOpens([&](QWidget *modal) {
            for (const Word &w : fileWords) {
                auto *widget = modal->findChild<QWidget *>(QLatin1String(w.object));
                // A widget absent from this dialog leaves no entry, so seen.value gives an empty
                // string and that word's check fails.
                if (!widget)
                    continue;
                if (w.toolTip)
                    seen[w.object] = widget->toolTip();
                else if (auto *label = qobject_cast<QLabel *>(widget))
                    seen[w.object] = label->text();
            }
            // The first QDialogButtonBox found in the dialog, whatever its name.
            for (QAbstractButton *b : modal->findChild<QDialogButtonBox *>()->buttons())
                seenButtons << b->text();
            // Column headers are read only when a tree view named treeView exists; otherwise
            // headers stays empty and the last check fails.
            if (auto *view = modal->findChild<QTreeView *>(QStringLiteral("treeView")))
                for (int i = 0; i < view->model()->columnCount(view->rootIndex()); ++i)
                    headers << view->model()->headerData(i, Qt::Horizontal).toString();
            qobject_cast<QDialog *>(modal)->reject();
        });
        d.open();
        for (const Word &w : fileWords) {
            // Only the name label differs by dialog: the folder browser shows Mapp:, the file
            // dialogs Fil&namn:.
            const QString expected = QLatin1String(w.object) == QLatin1String("fileNameLabel")
                                         ? QString::fromUtf8(d.nameLabel)
                                         : QString::fromUtf8(w.text);
            EXPECT_EQ(seen.value(w.object), expected) << w.object;
        }
        EXPECT_EQ(seenButtons, d.buttons);
        // Each dialog must show these four Swedish column headers in this order.
        EXPECT_EQ(headers, (QStringList{"Namn", "Storlek", "Typ", "Ändrad"}));
    }
}

} // namespace
