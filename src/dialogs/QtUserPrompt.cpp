#include "QtUserPrompt.h"

#include "FormPlacement.h"
#include "TextTable.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

namespace {

QMessageBox::Icon IconOf(UserPrompt::Kind kind)
{
    switch (kind) {
    case UserPrompt::Kind::Error:
        return QMessageBox::Critical;
    case UserPrompt::Kind::Warning:
        return QMessageBox::Warning;
    case UserPrompt::Kind::Information:
        break;
    }
    return QMessageBox::Information;
}

QMessageBox::StandardButtons ButtonsOf(UserPrompt::Buttons buttons)
{
    switch (buttons) {
    case UserPrompt::Buttons::YesNo:
    case UserPrompt::Buttons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case UserPrompt::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case UserPrompt::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// A box closed without a button (Escape, the close box) counts as its most
// cautious answer.
UserPrompt::Answer AnswerOf(int clicked, UserPrompt::Buttons buttons)
{
    switch (clicked) {
    case QMessageBox::Yes:
        return UserPrompt::Answer::Yes;
    case QMessageBox::No:
        return UserPrompt::Answer::No;
    case QMessageBox::Ok:
        return UserPrompt::Answer::Ok;
    case QMessageBox::Cancel:
        return UserPrompt::Answer::Cancel;
    }
    switch (buttons) {
    case UserPrompt::Buttons::YesNo:
    case UserPrompt::Buttons::YesNoDefaultNo:
        return UserPrompt::Answer::No;
    case UserPrompt::Buttons::YesNoCancel:
        return UserPrompt::Answer::Cancel;
    case UserPrompt::Buttons::Ok:
        break;
    }
    return UserPrompt::Answer::Ok;
}

bool unattended = false;

UserPrompt::Answer DefaultAnswer(UserPrompt::Buttons buttons)
{
    return buttons == UserPrompt::Buttons::Ok ? UserPrompt::Answer::Ok : UserPrompt::Answer::Yes;
}

}

void QtUserPrompt::SetUnattended(bool on)
{
    unattended = on;
}

QWidget *QtUserPrompt::Owner() const
{
    for (QWidget *w = parent; w; w = w->parentWidget()) {
        if (w->isVisible())
            return w->window();
    }
    return QApplication::activeWindow() ? QApplication::activeWindow() : parent;
}

UserPrompt::Answer QtUserPrompt::Message(Kind kind, int textNumber, const QStringList &args, Buttons buttons)
{
    return MessageText(kind, TextTable::Format(textNumber, args), buttons);
}

UserPrompt::Answer QtUserPrompt::MessageText(Kind kind, const QString &text, Buttons buttons)
{
    const QString title = TextTable::Text(10001);
    if (unattended) {
        QTextStream(stderr) << title << ": " << QString(text).replace(u'\n', u' ') << '\n';
        return DefaultAnswer(buttons);
    }
    QWidget *owner = Owner();
    QMessageBox box(IconOf(kind), title, text, ButtonsOf(buttons), owner);
    // The box takes its final size only as it shows, after the toolkit placed
    // it by its first size; it is centred again once shown.
    if (buttons == Buttons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    QTimer::singleShot(0, &box, [&box, owner] { CentreOverOwner(box, owner); });
    return AnswerOf(box.exec(), buttons);
}

QString QtUserPrompt::OpenFileName(const QString &title, const QString &folder, const QString &filter)
{
    if (unattended)
        return QString();
    // The name goes to the caller as typed, existing or not: the caller adds
    // the extension to a bare name and reports a missing file in its own
    // words. An existing-file dialog, the platform's own included, would turn
    // such names away first.
    QFileDialog dialog(Owner(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString QtUserPrompt::SaveFileName(const QString &title, const QString &folder, const QString &filter,
                                   const QString &suggestedName)
{
    // The callers ask about replacing a file themselves.
    if (unattended)
        return QString();
    const QString start = suggestedName.isEmpty() ? folder : QDir(folder).filePath(suggestedName);
    return QFileDialog::getSaveFileName(Owner(), title, start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString QtUserPrompt::ExistingDirectory(const QString &title, const QString &folder)
{
    if (unattended)
        return QString();
    return QFileDialog::getExistingDirectory(Owner(), title, folder);
}
