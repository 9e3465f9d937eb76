/*
 * Carries a device command's reports to the console. Each message is formatted from its text
 * number and sent as an instruction, a status line or an error. When the link failed to open, the
 * reason goes ahead of the general no-contact text. The radio-codes question is answered from
 * codes set beforehand, and the question of writing without a backup is answered no.
 */
#include "ConsoleReporter.h"

#include "ConsoleOutput.h"
#include "KelmLink.h"
#include "SystemError.h"
#include "TextId.h"
#include "TextTable.h"

#include <QFileInfo>

namespace {
// The group a serial port belongs to when its file does not say.
const QString SerialGroup = QStringLiteral("dialout");
}

ConsoleReporter::ConsoleReporter(ConsoleOutput &output, const KelmLink &link)
    : m_output(output), m_link(link)
{
}

QString ConsoleReporter::OpenFailureText(const KelmLink &link)
{
    if (link.LastOpenDenied()) {
        const QString group = QFileInfo(link.PortName()).group();
        // An empty group, or root, falls back to dialout as the group to join. The name fills two
        // places in the text.
        const QString name = group.isEmpty() || group == QLatin1String("root") ? SerialGroup : group;
        return TextTable::Format(11656, {link.PortName(), name, name});
    }
    switch (link.LastOpenFailure()) {
    case KelmLink::OpenFailure::NoPortFound:
        return TextTable::Format(11668, {QString::fromLatin1(KelmLink::QevDescription)});
    case KelmLink::OpenFailure::CannotOpen:
        return TextTable::Format(11669, {link.PortName(),
                                         link.LastOpenErrorNumber() != 0 ? SystemError::Text(link.LastOpenErrorNumber())
                                                                         : link.LastOpenSystemError()});
    case KelmLink::OpenFailure::InUse:
        return TextTable::Format(11623, {link.PortName()});
    case KelmLink::OpenFailure::LineSettings:
        return TextTable::Format(11670, {link.PortName(), link.LastOpenSystemError()});
    // None gives an empty text, so the caller adds nothing.
    case KelmLink::OpenFailure::None:
        break;
    }
    return QString();
}

void ConsoleReporter::Message(Kind kind, int textNumber, const QStringList &args)
{
    const QString text = TextTable::Format(textNumber, args);
    // Restarting the unit's clock is work for the technician, not news of
    // how the work goes.
    if (textNumber == TextId::RestartUnitClock) {
        m_output.Instruction(text);
        return;
    }
    // Information becomes a status line, which -q drops. Anything else is a warning or error
    // message.
    if (kind == Kind::Information) {
        m_output.Status(text);
        return;
    }
    // The cause first, then what the window would say; but a port held by
    // another program has nothing to do with the cables.
    if (textNumber == TextId::NoContactWithQev) {
        const QString cause = OpenFailureText(m_link);
        if (!cause.isEmpty())
            m_output.Message(cause);
        // For a port held by another program the cause is enough, and the no-contact text is
        // skipped.
        if (m_link.LastOpenFailure() == KelmLink::OpenFailure::InUse)
            return;
    }
    m_output.Message(text);
}

bool ConsoleReporter::AskRadioCodes(const RadioCodeTexts &oldCodes, RadioCodeTexts &newCodes)
{
    // The old codes are kept even when no answer is set, so OldRadioCodes still shows them.
    // Returning false leaves the dialog unanswered.
    m_oldCodes = oldCodes;
    if (!m_newCodes)
        return false;
    newCodes = *m_newCodes;
    return true;
}

void ConsoleReporter::BackupSaved(const QString &path)
{
    m_output.Status(TextTable::Format(11657, {path}));
}

bool ConsoleReporter::AskWriteWithoutBackup(const QString &path, const QString &reason)
{
    m_output.Message(TextTable::Format(11667, {path, reason}));
    // The path and the reason are shown before declining, so the write stops.
    return false;
}

void ConsoleReporter::ServiceLogNotice(const QString &notice)
{
    m_output.Message(notice);
}

void ConsoleReporter::ServiceLogProblem(const QString &problem)
{
    m_output.Message(problem);
}
