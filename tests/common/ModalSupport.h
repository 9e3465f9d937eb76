#pragma once

#include <functional>

class QFileDialog;
class QLineEdit;
class QString;
class QWidget;

// Driving the real modal boxes and dialogs the way a person does.
namespace ModalSupport {
// Acts on the modal box or dialog that the call under test opens. A box that
// is still open a little later (or one that the action opened in its turn) is
// a failure and is closed, so a failing test cannot hang.
void WhenModalOpens(const std::function<void(QWidget *)> &act, int tries = 200);
// Enters the name in the toolkit's file dialog as a person does (into its
// file-name field, in one go) and clicks its accept button (Open, Save,
// Choose); a disabled button is a failure, and the dialog is left open.
void EnterNameAndAccept(QFileDialog *dialog, const QString &name);
// Composes text into a field as a keyboard with dead keys does: the dead key
// "´" arrives as preedit, then the text is committed by the input method.
void ComposeText(QLineEdit *edit, const QString &committed);
}
