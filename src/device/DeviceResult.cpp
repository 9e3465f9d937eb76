/*
 * Maps each way a device command can end to the text it is reported with, and to the number the
 * service log and protocol trace keep. The switch names every enumerator and has no default, so
 * with -Wswitch raised to an error, a new DeviceFailure kind stops the build until it gets a case
 * here. LogNumber builds on FailureText and gives numbers only to the endings that have no text.
 */
#include "DeviceResult.h"

#include "TextId.h"

// A failure kind without its text fails to build: every case is listed and
// there is no default.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
int FailureText(DeviceFailure failure)
{
    switch (failure) {
    // These three endings carry no failure text: success, the user's own refusal, and a backup the
    // user chose not to write without.
    case DeviceFailure::None:
    case DeviceFailure::Declined:
    case DeviceFailure::BackupFailed:
        return 0;
    case DeviceFailure::NoContactWithQev:
        return TextId::NoContactWithQev;
    case DeviceFailure::NoContactWithUnit:
        return TextId::NoContactWithUnit;
    case DeviceFailure::ReadFailed:
        return TextId::ReadFailed;
    case DeviceFailure::WrongProductType:
        return TextId::WrongProductType;
    case DeviceFailure::ImageUnproven:
        return TextId::ImageUnproven;
    case DeviceFailure::FieldOutOfRange:
        return TextId::FieldOutOfRange;
    case DeviceFailure::WriteFailed:
        return TextId::WriteFailed;
    case DeviceFailure::VerifyFailed:
        return TextId::VerifyFailed;
    case DeviceFailure::ScheduleNotSupported:
        return TextId::ScheduleNotSupported;
    case DeviceFailure::OtherUnit:
        return TextId::OtherUnit;
    case DeviceFailure::Interrupted:
        return TextId::Interrupted;
    case DeviceFailure::InterruptedAfterBackup:
        return TextId::InterruptedRestoreBackup;
    case DeviceFailure::InterruptedWithoutBackup:
        return TextId::InterruptedNoBackup;
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer; it
    // counts as an ending without text.
    return 0;
}
#pragma GCC diagnostic pop

int DeviceResult::LogNumber() const
{
    // Declined and BackupFailed both have text 0, so they are told apart here. For example, a
    // cancelled radio-codes dialog logs 1, while success still logs 0.
    if (failure == DeviceFailure::Declined)
        return LoggedDeclined;
    if (failure == DeviceFailure::BackupFailed)
        return LoggedBackupFailed;
    return FailureText(failure);
}
