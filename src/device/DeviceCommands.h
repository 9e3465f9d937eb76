#pragma once

#include "DeviceReporter.h"
#include "KelmData.h"
#include "ServiceLog.h"
#include "WritePlan.h"

#include <QDateTime>
#include <QString>

#include <csignal>
#include <functional>

class KelmLink;

// The device commands: each opens the link, works with the unit, reports
// through the reporter and closes the link on every way out. They return 0
// on success, Aborted when the user chose not to write, BackupFailed, or the
// number of the text that reported the failure.
class DeviceCommands
{
public:
    static constexpr int Aborted = 1;
    // The backup could not be saved (a file-system error, no text number).
    static constexpr int BackupFailed = 2;

    // dataDirectory: the folder that holds Backups/ (the program data directory).
    DeviceCommands(KelmLink &link, DeviceReporter &reporter, const QString &dataDirectory);

    // Every command from now on adds its record to log (nullptr: none), with
    // the configuration file it works with (empty for none).
    void SetServiceLog(ServiceLog *log, const QString &configFile = QString());
    // Why the last command's record could not be written; empty when it was
    // (or no log is kept).
    QString ServiceLogProblem() const { return m_logProblem; }

    // The clock used for backup names and the log; local time unless a test sets one.
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    // False: write without keeping the unit's configuration in Backups/ first.
    void SetBackups(bool on) { m_backups = on; }
    // Change Device Radio Codes reports a QEV that does not open and a unit
    // that does not answer as one read failure (11306), as its dialog does.
    // True: name them as the read and write commands do (11409, 11408).
    void SetNameConnectFailures(bool on) { m_nameConnectFailures = on; }

    // Reads the unit into data.ReadBackImage and, when its product type is
    // right, shows it and takes it into data.EditedImage with origin 3. The
    // caller has run New first.
    int ReadFromDevice(KelmData &data);

    // Writes data.EditedImage, already packed from the window with origin 4,
    // as WritePlan lays it out for the unit. timeScheduleChecked: the window's
    // time-schedule check box. The backup is a proven image of the unit: one
    // read wrong twice stops the write with 11434 (11431) before anything is
    // written; a unit whose own CRC is wrong gets the question of a backup
    // that cannot be saved.
    int WriteToDevice(KelmData &data, bool timeScheduleChecked);

    // Writes a saved image back (data.EditedImage, packed as for
    // WriteToDevice, with a new clock stamp): the same sequence, but the radio
    // codes come from the saved image and are written. A saved image of
    // another unit (serial number) is refused with 11677 unless allowed.
    int RestoreToDevice(KelmData &data, bool timeScheduleChecked);
    void SetOtherUnitAllowed(bool allowed) { m_otherUnitAllowed = allowed; }

    // flag (set by a signal handler; nullptr for none) ends a command after
    // the block in flight. It reports 11674, or 11675 / 11676 when the unit
    // may be half written, and returns that number.
    void SetInterruption(const volatile std::sig_atomic_t *flag) { m_interruption = flag; }

    // Reads the whole unit into `unit` with the checks of ReadFromDevice, for a
    // comparison: nothing is shown and nothing of the window changes. 0, 11434
    // when the image is not proven (reported; the image is read all the same),
    // or the failure.
    int ReadForComparison(ImageBuffer &unit);

    // Changes the unit's five radio codes in the unit's own image; of data,
    // only ReadBackImage (bytes 0..13) is used, for the verification. The new
    // CRC is worked out only over a proven image: else 11434, nothing written.
    int ChangeDeviceRadioCodes(KelmData &data);

    // The folder that backups go to.
    QString BackupFolder() const;

private:
    // How a whole-image read turned out. UnitCrcWrong: the product type is
    // right and two reads agree, but the CRC is wrong; Unproven: the two differ.
    enum class ImageProof { Proven, UnitCrcWrong, Unproven, WrongType, ReadFailed };
    ImageProof ReadProvenImage(ImageBuffer &image);

    int ReadUnitForComparison(ImageBuffer &unit);
    // The record of the command about to run, and its end: the record is
    // completed and logged, and the result passed on.
    void BeginRecord(const char *command);
    int Logged(int result);
    // What the command learnt of the unit: its factory area, its CRC byte.
    void SeenFactory(const ImageBuffer &unit) { m_record.TakeUnit(unit); }

    int WriteImage(KelmData &data, WritePlan::Mode mode, bool timeScheduleChecked);
    // A failure that ends a command: link closed, cursor back, then the text
    // in the status bar and an error box. Returns the text number.
    int Fail(int textNumber);
    // The same with the status text emptied (a wrong product type or CRC).
    int Stop(int textNumber, const QStringList &args = {});
    bool Interrupted() const;
    int StopInterrupted();
    // The first write command is about to go out.
    void BeginWriting();
    // Busy cursor, open, presence, then the command's status text; 0, or the
    // failure already reported.
    int Connect(int statusText);
    void Finish();
    // Reads the unit's whole image and keeps it in Backups/. 0 or the text
    // number of the failure, already reported.
    int BackUpUnit();
    int SaveBackup(const ImageBuffer &image);
    // The status bar says the write goes on without a backup; returns 0.
    int GoOnWithoutBackup();
    // Notes a command's end in the protocol trace and returns its result.
    int Traced(const char *command, int result);
    int RunReadFromDevice(KelmData &data);
    int RunChangeDeviceRadioCodes(KelmData &data);

    // Block transfers in 16-byte blocks, reporting progress after each.
    void BeginProgress(int blocks);
    int ReadRange(ImageBuffer &image, int first, int last);
    int WriteRange(const ImageBuffer &image, int first, int last);

    KelmLink &m_link;
    DeviceReporter &m_reporter;
    QString m_dataDirectory;
    std::function<QDateTime()> m_now;
    QString m_lastBackup;
    ServiceLog *m_log = nullptr;
    QString m_configFile;
    ServiceRecord m_record;
    QString m_logProblem;
    bool m_backups = true;
    bool m_nameConnectFailures = false;
    bool m_otherUnitAllowed = false;
    bool m_writeBegun = false;
    const volatile std::sig_atomic_t *m_interruption = nullptr;
    int m_blocksDone = 0;
    int m_blocksTotal = 0;
};
