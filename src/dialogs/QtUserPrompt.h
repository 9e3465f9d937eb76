#pragma once

#include "UserPrompt.h"

class QWidget;

// The real message boxes and file dialogs, shown modally over a parent window.
// Every message box is titled with the tool's title (text 10001).
class QtUserPrompt : public UserPrompt
{
public:
    explicit QtUserPrompt(QWidget *parent) : parent(parent) {}

    // With no one at the screen (drawing a screenshot), a message box is
    // written to standard error and taken as answered with its default
    // button, and file questions as cancelled.
    static void SetUnattended(bool unattended);

    Answer Message(Kind kind, int textNumber, const QStringList &args, Buttons buttons) override;
    Answer MessageText(Kind kind, const QString &text, Buttons buttons) override;
    QString OpenFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString SaveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &suggestedName) override;
    QString ExistingDirectory(const QString &title, const QString &folder) override;

private:
    // The window a box or dialog of this prompt belongs to: the parent when it
    // is shown, else the nearest shown window above it, else the active window.
    QWidget *Owner() const;

    QWidget *parent;
};
