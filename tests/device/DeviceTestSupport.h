#pragma once

#include "DeviceCommands.h"
#include "DeviceReporter.h"
#include "FieldForm.h"
#include "KelmIni.h"
#include "KelmLink.h"
#include "SimServer.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Stands in for the window: records everything a command reports, in order,
// and gives the scripted answers.
class RecordingReporter : public DeviceReporter
{
public:
    struct Shown
    {
        Kind kind;
        int textNumber; // 0 for a text not from the table
        QStringList args;
        QString text;
    };

    QList<Shown> shown;
    QStringList statusTexts;
    QStringList events; // "busy", "idle", "repaint", "status", "message", "clock", "title"
    bool busy = false;
    int progressTotalSeen = 0;
    int progressLastDone = 0;
    bool progressShowing = false;
    QList<bool> linkOpenAtMessage; // whether the link was open at each message

    // Change Device Radio Codes: the dialog's answer.
    bool dialogAccepts = true;
    RadioCodeTexts dialogNewCodes;
    RadioCodeTexts dialogOldCodes;
    int dialogShown = 0;
    bool linkOpenDuringDialog = false;
    // The question on a backup that could not be saved: the answer, and what it named.
    bool writeWithoutBackup = false;
    QStringList backupQuestions; // "path: reason", one per question
    QStringList backupsSaved;

    const KelmLink *link = nullptr;

    void Message(Kind kind, int textNumber, const QStringList &args) override;
    void StatusText(const QString &text) override;
    void BusyCursor(bool on) override;
    void RepaintOnce() override;
    void Progress(int done, int total) override;
    bool AskRadioCodes(const RadioCodeTexts &oldCodes, RadioCodeTexts &newCodes) override;
    bool AskWriteWithoutBackup(const QString &path, const QString &reason) override;
    void BackupSaved(const QString &path) override { backupsSaved.append(path); }
    void ServiceLogNotice(const QString &notice) override { logNotices.append(notice); }
    void ServiceLogProblem(const QString &problem) override { logProblems.append(problem); }
    QStringList logNotices;
    QStringList logProblems;

    QList<int> Numbers() const;
    QString LastStatus() const { return statusTexts.isEmpty() ? QString() : statusTexts.last(); }
};

// Value lists whose rows hold the codes 0..199 in every list: a list field
// holding 200 or more cannot be shown.
class TestFieldLists final : public FieldLists
{
public:
    static constexpr int FirstRefusedCode = 200;
    TestFieldLists();
    const CodeList &Codes(const FieldInfo &) const override { return codes; }
    QString RowName(const FieldInfo &, int row) const override { return QString::number(row); }
    const KelmIni &Ini() const override { return ini; }

private:
    CodeList codes{ListLimit::AlarmType};
    KelmIni ini;
};

// Read From Device as a front end runs it: the read, then its end told once
// the image is taken.
DeviceResult ReadAndReport(DeviceCommands &commands, const FieldLists &lists);
// Write (or restore) To Device as a front end runs it, with its closing message.
DeviceResult WriteAndReport(DeviceCommands &commands, KelmData &data, bool timeScheduleChecked, bool restore = false);

// A realistic unit: the shipped default configuration with a valid CRC,
// program version 2.8 and product type 7.
QByteArray UnitMemory();
void SetVersion(QByteArray &memory, int major, int minor);
void SealCrc(QByteArray &memory);
ImageBuffer ToImage(const QByteArray &memory);
QByteArray FromImage(const ImageBuffer &image);

// A simulated unit on this system's line (TestLine.h), a link pointed at it and the
// commands with a recording reporter and a temporary data directory.
class DeviceFixture : public ::testing::Test
{
protected:
    QTemporaryDir dataDir;
    std::unique_ptr<SimServer> sim;
    KelmLink link;
    RecordingReporter reporter;
    std::unique_ptr<DeviceCommands> commands;
    KelmData data;
    TestFieldLists lists;

    void StartUnit(SimOptions options);
    void StartUnit(const QByteArray &memory, const QList<SimFault> &faults = {});
    // A link to a port that does not exist: no QEV.
    void NoQev();
    QByteArray UnitNow() const { return sim->Memory(); }
    // The command texts the unit received that start with the letter.
    QList<QByteArray> Commands(char letter) const;
    QStringList Backups() const;
};
