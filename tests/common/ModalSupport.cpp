/*
 * Drives the toolkit's real modal boxes from inside a test. WhenModalOpens polls the event loop
 * for the active modal widget, hands it to the action, and arms a later check that closes whatever
 * is still open. EnterNameAndAccept and ComposeText feed a file dialog and a line edit the way a
 * user would. The polling and the action run from single-shot timers, so the caller must arm
 * WhenModalOpens first and then make the call that opens the box, whose own event loop fires them.
 */
#include "ModalSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace ModalSupport {

void WhenModalOpens(const std::function<void(QWidget *)> &act, int tries)
{
    // Each try waits 10 ms, so with the default 200 tries a box has about two seconds to appear
    // before the failure is recorded.
    QTimer::singleShot(10, [act, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (tries > 0)
                WhenModalOpens(act, tries - 1);
            else
                ADD_FAILURE() << "no box was opened";
            return;
        }
        // The QPointer becomes null when the first box is destroyed, which ends the loop; the
        // guard fires 3 s after the action starts.
        QTimer::singleShot(3000, [first = QPointer<QWidget>(modal)] {
            // At most five boxes are closed while the first stays visible, which covers boxes the
            // action stacked on top of it.
            for (int i = 0; i < 5 && first && first->isVisible(); ++i) {
                QWidget *left = QApplication::activeModalWidget();
                ADD_FAILURE() << "a box was left open: " << left->metaObject()->className();
                // A dialog is rejected so that its exec returns; any other widget is just closed.
                if (auto *dialog = qobject_cast<QDialog *>(left))
                    dialog->reject();
                else
                    left->close();
            }
        });
        // The guard is armed before the action runs, so an action that hangs in a nested box still
        // gets closed.
        act(modal);
    });
}

void EnterNameAndAccept(QFileDialog *dialog, const QString &name)
{
    // QFileDialog::selectFile would not reach a name field that has the focus.
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // These object names belong to the toolkit's own, non-native dialog; a native dialog has none
    // of them and fails the assertion below.
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    ASSERT_TRUE(field && buttons && view) << "not the toolkit's own file dialog";
    // A person sees the folder's files before typing; the dialog reads the
    // folder in the background and matches the typed name against it.
    static_cast<void>(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; }, 2000));
    field->setText(name);
    for (QAbstractButton *button : buttons->buttons()) {
        if (buttons->buttonRole(button) != QDialogButtonBox::AcceptRole)
            continue;
        // ASSERT returns from this void function, so a disabled button leaves the dialog open for
        // the guard of WhenModalOpens to close.
        ASSERT_TRUE(button->isEnabled()) << "the dialog does not take " << name.toStdString();
        button->click();
        return;
    }
    ADD_FAILURE() << "the dialog has no accept button";
}

void ComposeText(QLineEdit *edit, const QString &committed)
{
    // The preedit event carries "´" with no attributes, as a dead key does before its letter.
    QInputMethodEvent deadKey(QStringLiteral("´"), {});
    QApplication::sendEvent(edit, &deadKey);
    // An event with an empty preedit and a commit string replaces the pending "´" with the
    // committed text.
    QInputMethodEvent composed;
    composed.setCommitString(committed);
    QApplication::sendEvent(edit, &composed);
}
}
