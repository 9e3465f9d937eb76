#pragma once

#include "DeviceReporter.h"

#include <optional>

class ConsoleOutput;
class KelmLink;

// Runs a device command on the console: information goes out as status
// lines, warnings and errors as messages, the window's cursor and progress
// have no counterpart, and the radio-codes dialog is answered from the
// command line.
class ConsoleReporter : public DeviceReporter
{
public:
    // link: the command's link, whose failure to open is explained before
    // the general no-contact text.
    ConsoleReporter(ConsoleOutput &output, const KelmLink &link);

    // The codes to answer the radio-codes dialog with; none to leave it unwritten.
    void SetNewRadioCodes(std::optional<RadioCodeTexts> codes) { m_newCodes = std::move(codes); }
    // The codes the dialog was shown with.
    const RadioCodeTexts &OldRadioCodes() const { return m_oldCodes; }

    void Message(Kind kind, int textNumber, const QStringList &args = {}) override;
    void StatusText(const QString &) override {}
    void BusyCursor(bool) override {}
    void RepaintOnce() override {}
    void Progress(int, int) override {}
    bool AskRadioCodes(const RadioCodeTexts &oldCodes, RadioCodeTexts &newCodes) override;
    // No one to ask: the write stops (--no-backup writes without one).
    bool AskWriteWithoutBackup(const QString &path, const QString &reason) override;
    void BackupSaved(const QString &path) override;
    void ServiceLogNotice(const QString &notice) override;
    void ServiceLogProblem(const QString &problem) override;

    // Why the link did not open, in the user's language: a port the user may
    // not use (with the group to join), no QEV found, or the system's words.
    static QString OpenFailureText(const KelmLink &link);

private:
    ConsoleOutput &m_output;
    const KelmLink &m_link;
    std::optional<RadioCodeTexts> m_newCodes;
    RadioCodeTexts m_oldCodes;
};
