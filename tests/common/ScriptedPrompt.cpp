/*
 * Plays back scripted answers for the user prompt in a test. Every message is first recorded in
 * shown, and then an answer is dequeued. File and folder questions record the folder they start in
 * and dequeue a name, giving an empty string once their queue runs dry.
 */
#include "ScriptedPrompt.h"

#include "TextTable.h"

UserPrompt::Answer ScriptedPrompt::Next(Buttons buttons)
{
    if (!answers.isEmpty())
        return answers.dequeue();
    // Once the script is used up, Ok buttons get Ok, YesNoDefaultNo gets No, and any other set
    // gets Yes.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return buttons == Buttons::YesNoDefaultNo ? Answer::No : Answer::Yes;
}

UserPrompt::Answer ScriptedPrompt::Message(Kind kind, int textNumber, const QStringList &args, Buttons buttons)
{
    shown.append({kind, textNumber, TextTable::Format(textNumber, args), buttons});
    // whenShown runs after the message is recorded, so it already sees it in shown; MessageText
    // does not run it.
    if (whenShown)
        whenShown();
    return Next(buttons);
}

UserPrompt::Answer ScriptedPrompt::MessageText(Kind kind, const QString &text, Buttons buttons)
{
    // Number 0 marks a text not from the table, so Numbers lists a 0 for it.
    shown.append({kind, 0, text, buttons});
    return Next(buttons);
}

QString ScriptedPrompt::OpenFileName(const QString &, const QString &folder, const QString &)
{
    fileQuestions.append(folder);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedPrompt::SaveFileName(const QString &, const QString &folder, const QString &, const QString &)
{
    fileQuestions.append(folder);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedPrompt::ExistingDirectory(const QString &, const QString &folder)
{
    fileQuestions.append(folder);
    return directories.isEmpty() ? QString() : directories.dequeue();
}

QList<int> ScriptedPrompt::Numbers() const
{
    QList<int> numbers;
    for (const Shown &s : shown)
        numbers.append(s.textNumber);
    return numbers;
}
