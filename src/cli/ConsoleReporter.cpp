#include "ConsoleReporter.h"

#include "FieldForm.h"
#include "ValueLists.h"
#include "ConfigListing.h"
#include "ConsoleOutput.h"
#include "KelmLink.h"
#include "SystemError.h"
#include "TextTable.h"

#include <QFileInfo>

namespace {
// The group a serial port belongs to when its file does not say.
const QString SerialGroup = QStringLiteral("dialout");
// The note that the unit's clock stands until its power switch is turned off and on.
constexpr int ClockInstruction = 11405;
}

ConsoleReporter::ConsoleReporter(ConsoleOutput &output, const ValueLists &lists, const KelmLink &link)
    : m_output(output), m_lists(lists), m_link(link)
{
}

QString ConsoleReporter::OpenFailureText(const KelmLink &link)
{
    if (link.LastOpenDenied()) {
        const QString group = QFileInfo(link.PortName()).group();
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
    if (textNumber == ClockInstruction) {
        m_output.Instruction(text);
        return;
    }
    if (kind == Kind::Information) {
        m_output.Status(text);
        return;
    }
    // The cause first, then what the window would say; but a port held by
    // another program has nothing to do with the cables.
    if (textNumber == 11409) {
        const QString cause = OpenFailureText(m_link);
        if (!cause.isEmpty())
            m_output.Message(cause);
        if (m_link.LastOpenFailure() == KelmLink::OpenFailure::InUse)
            return;
    }
    m_output.Message(text);
}

int ConsoleReporter::ShowReadImage(const ImageBuffer &image, QString &fieldName)
{
    std::vector<FieldShown> shown;
    return FieldForm::Decode(image, OriginReadFromUnit, m_lists, QLocale(), shown, fieldName);
}

void ConsoleReporter::UnitClockStopped()
{
    m_clockStopped = true;
}

bool ConsoleReporter::AskRadioCodes(const RadioCodeTexts &oldCodes, RadioCodeTexts &newCodes)
{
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
    return false;
}
