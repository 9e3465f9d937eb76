#pragma once

#include "ConfigImage.h"
#include "FieldForm.h"

#include <optional>

#include <vector>

// How a device command ended: not at all badly, by the user's choice, or
// with the failure it reported.
enum class DeviceFailure {
    None,
    Declined,                 // the user chose not to write (radio-codes dialog cancelled)
    BackupFailed,             // the backup could not be saved and the user chose not to write without it
    NoContactWithQev,         // the QEV's port did not open
    NoContactWithUnit,        // the unit did not answer its presence check or its first read
    ReadFailed,               // a read of the whole image failed
    WrongProductType,         // the unit is not a KELM
    ImageUnproven,            // the image read is not proven (product type and CRC)
    FieldOutOfRange,          // a field of the image read holds a value that cannot be shown
    WriteFailed,              // a block was not written
    VerifyFailed,             // the read-back differs from what was written
    ScheduleNotSupported,     // the unit's program cannot take the time schedule
    OtherUnit,                // restore: the saved image is another unit's
    Interrupted,              // interrupted before anything was written
    InterruptedAfterBackup,   // interrupted while writing; a backup was saved
    InterruptedWithoutBackup, // interrupted while writing; no backup was saved
};

// Every failure kind, in the order declared: what the tests of the tables below walk.
inline constexpr DeviceFailure AllDeviceFailures[] = {
    DeviceFailure::None,          DeviceFailure::Declined,
    DeviceFailure::BackupFailed,  DeviceFailure::NoContactWithQev,
    DeviceFailure::NoContactWithUnit, DeviceFailure::ReadFailed,
    DeviceFailure::WrongProductType, DeviceFailure::ImageUnproven,
    DeviceFailure::FieldOutOfRange, DeviceFailure::WriteFailed,
    DeviceFailure::VerifyFailed,  DeviceFailure::ScheduleNotSupported,
    DeviceFailure::OtherUnit,     DeviceFailure::Interrupted,
    DeviceFailure::InterruptedAfterBackup, DeviceFailure::InterruptedWithoutBackup,
};

// The text a failure is reported with (TextId); 0 for an ending without one.
int FailureText(DeviceFailure failure);

// What a device command returns: how it ended, whether the image it read was
// taken (Read From Device and the comparison take an image whose CRC or a
// field is wrong, after saying so), the warnings shown on the way and the
// image read.
struct DeviceResult
{
    DeviceFailure failure = DeviceFailure::None;
    bool imageTaken = false;
    std::vector<int> warnings;   // texts shown as warnings (a version-1 unit's settings it ignores)
    bool unitClockStopped = false; // write: the unit's clock waits for its power switch
    ImageBuffer image{};         // read, comparison: the unit's image, when taken
    std::optional<FieldRefusal> refusedField; // read: the field of the image that cannot be shown

    // The numbers the service log keeps for the endings without a text.
    static constexpr int LoggedDeclined = 1;
    static constexpr int LoggedBackupFailed = 2;

    bool Succeeded() const { return failure == DeviceFailure::None; }
    // The number the service log and the protocol trace keep: 0, the two
    // above, else the failure's text.
    int LogNumber() const;
};
