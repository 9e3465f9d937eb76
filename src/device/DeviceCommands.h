#pragma once

#include "DeviceReporter.h"
#include "DeviceResult.h"
#include "KelmData.h"
#include "ServiceLog.h"
#include "WritePlan.h"

#include <QDateTime>
#include <QString>

#include <csignal>
#include <functional>

class FieldLists;
class KelmLink;

// The device commands: each opens the link, works with the unit, reports
// through the reporter and closes the link on every way out. Each returns
// how it ended (DeviceResult); a failure has been reported already.
class DeviceCommands
{
public:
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
    // that does not answer as one read failure, as its dialog does. True:
    // name them as the read and write commands do.
    void SetNameConnectFailures(bool on) { m_nameConnectFailures = on; }

    // Reads the unit. An image of the right product type is taken (in the
    // result's image) even when its CRC is wrong (ImageUnproven, reported
    // before the image is shown) or a field cannot be shown with lists
    // (FieldOutOfRange). Once the front end shows the image taken,
    // ReportReadTaken ends the command in its view: the field that cannot be
    // shown, or that the read succeeded.
    DeviceResult ReadFromDevice(const FieldLists &lists);
    void ReportReadTaken(const DeviceResult &read);

    // Writes data.EditedImage, already packed from the window with origin 4,
    // as WritePlan lays it out for the unit. timeScheduleChecked: the window's
    // time-schedule check box. The backup is a proven image of the unit: one
    // read wrong twice stops the write with ImageUnproven (WrongProductType)
    // before anything is written; a unit whose own CRC is wrong gets the
    // question of a backup that cannot be saved.
    DeviceResult WriteToDevice(KelmData &data, bool timeScheduleChecked);

    // Writes a saved image back (data.EditedImage, packed as for
    // WriteToDevice, with a new clock stamp): the same sequence, but the radio
    // codes come from the saved image and are written. A saved image of
    // another unit (serial number) is refused with OtherUnit unless allowed.
    DeviceResult RestoreToDevice(KelmData &data, bool timeScheduleChecked);
    // After a write or restore that succeeded, once the front end has shown
    // that the unit's clock waits for its power switch: the closing message
    // (the note on the clock, or that the write succeeded).
    void ReportWriteDone(const DeviceResult &write);
    void SetOtherUnitAllowed(bool allowed) { m_otherUnitAllowed = allowed; }

    // flag (set by a signal handler; nullptr for none) ends a command after
    // the block in flight, with one of the Interrupted failures.
    void SetInterruption(const volatile std::sig_atomic_t *flag) { m_interruption = flag; }

    // Reads the whole unit for a comparison with the checks of
    // ReadFromDevice: nothing is shown. An image not proven is reported
    // (ImageUnproven) and taken all the same.
    DeviceResult ReadForComparison();

    // Changes the unit's five radio codes in the unit's own image; of data,
    // only ReadBackImage (bytes 0..13) is used, for the verification. The new
    // CRC is worked out only over a proven image: else ImageUnproven, nothing written.
    DeviceResult ChangeDeviceRadioCodes(KelmData &data);

    // The folder that backups go to.
    QString BackupFolder() const;

private:
    // How a whole-image read turned out. UnitCrcWrong: the product type is
    // right and two reads agree, but the CRC is wrong; Unproven: the two differ.
    enum class ImageProof { Proven, UnitCrcWrong, Unproven, WrongType, ReadFailed };
    ImageProof ReadProvenImage(ImageBuffer &image);

    // The first steps of a read: connect, the factory area, the whole image
    // read and proven, a unit of another product stopped. None with the image
    // read into unit and proof set, or the failure already reported.
    DeviceFailure ReadUnit(ImageBuffer &unit, ImageProof &proof);
    // A unit of another product, or (restore) another unit than the saved
    // image's: None, or the failure already reported.
    DeviceFailure CheckUnitFits(const ImageBuffer &image, const ImageBuffer &unit, WritePlan::Mode mode);
    // The record of the command about to run, and its end: the record is
    // completed and logged, and the result passed on.
    void BeginRecord(const char *command);
    DeviceResult Logged(DeviceResult result);
    // What the command learnt of the unit: its factory area, its CRC byte.
    void SeenFactory(const ImageBuffer &unit) { m_record.TakeUnit(unit); }

    DeviceResult RunReadFromDevice(const FieldLists &lists);
    DeviceResult RunReadForComparison();
    DeviceResult WriteImage(KelmData &data, WritePlan::Mode mode, bool timeScheduleChecked);
    // The write of a plan made for the unit: backup, ranges, verification.
    DeviceFailure ExecuteWrite(const WritePlan &plan, KelmData &data);
    DeviceFailure RunChangeDeviceRadioCodes(KelmData &data);

    // A failure that ends a command: link closed, cursor back, then the text
    // in the status bar and an error box. Returns the failure.
    DeviceFailure Fail(DeviceFailure failure);
    // The same with the status text emptied (a wrong product type or CRC).
    DeviceFailure Stop(DeviceFailure failure, const QStringList &args = {});
    // Stop without the look at the interruption flag.
    DeviceFailure Stopped(DeviceFailure failure, const QStringList &args = {});
    bool Interrupted() const;
    DeviceFailure StopInterrupted();
    // The first write command is about to go out.
    void BeginWriting();
    // Busy cursor, open, presence, then the command's status text; None, or
    // the failure already reported.
    DeviceFailure Connect(int statusText);
    void Finish();
    // Reads the unit's whole image and keeps it in Backups/. None or the
    // failure, already reported.
    DeviceFailure BackUpUnit();
    DeviceFailure SaveBackup(const ImageBuffer &image);
    // The status bar says the write goes on without a backup.
    DeviceFailure GoOnWithoutBackup();
    // Notes a command's end in the protocol trace and returns its result.
    DeviceResult Traced(const char *command, DeviceResult result);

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
