#pragma once

#include "ConfigImage.h"

#include <QString>
#include <QStringList>

#include <array>

// The five radio ID codes as the radio-codes dialog shows them (four
// hexadecimal digits each, the empty text for 0x00 0x00), in dialog order.
inline constexpr int RadioCodeCount = 5;
using RadioCodeTexts = std::array<QString, RadioCodeCount>;

// Everything a device command needs from whoever runs it: the window, the
// command-line tool or a test. The commands themselves know nothing of widgets.
class DeviceReporter
{
public:
    enum class Kind { Error, Warning, Information };

    virtual ~DeviceReporter() = default;

    // A modal message with only an OK button; "%s" filled from args in order.
    virtual void Message(Kind kind, int textNumber, const QStringList &args = {}) = 0;
    virtual void StatusText(const QString &text) = 0;
    // The hourglass while the link is open; false puts the earlier cursor back.
    // Calls need not pair up: a second true or false changes nothing.
    virtual void BusyCursor(bool busy) = 0;
    // Let the window repaint once, without taking user input.
    virtual void RepaintOnce() = 0;
    // Block `done` of `total` has been transferred; total 0 ends the display.
    virtual void Progress(int done, int total) = 0;

    // Change Device Radio Codes: the dialog. True when the user chose to
    // write; newCodes then holds the five new codes.
    virtual bool AskRadioCodes(const RadioCodeTexts &oldCodes, RadioCodeTexts &newCodes) = 0;
    // Before a write: the unit's configuration could not be kept as a backup
    // at path, for reason. True to write all the same, without a backup.
    virtual bool AskWriteWithoutBackup(const QString &path, const QString &reason) = 0;
    // The unit's configuration was kept at path before the write.
    virtual void BackupSaved(const QString &path) = 0;

    // After a command: the service log was damaged and started anew (notice),
    // or its record could not be written (problem); in the interface language.
    virtual void ServiceLogNotice(const QString &notice) = 0;
    virtual void ServiceLogProblem(const QString &problem) = 0;
};
