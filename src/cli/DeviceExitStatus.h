#pragma once

#include "DeviceResult.h"
#include "ExitStatus.h"

// The exit status of a device command's ending. A failure kind without its
// status fails to build: every case is listed and there is no default.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
// portDenied: the QEV's port exists but may not be opened, or another program holds it.
constexpr int DeviceExitStatus(DeviceFailure failure, bool portDenied)
{
    switch (failure) {
    case DeviceFailure::None:
    case DeviceFailure::Declined:
        return ExitStatus::Ok;
    case DeviceFailure::BackupFailed:
        return ExitStatus::BackupFailed;
    case DeviceFailure::NoContactWithQev:
        return portDenied ? ExitStatus::PortDenied : ExitStatus::NoQev;
    case DeviceFailure::NoContactWithUnit:
    case DeviceFailure::ReadFailed:
        return ExitStatus::NoUnit;
    case DeviceFailure::WrongProductType:
        return ExitStatus::WrongProductType;
    case DeviceFailure::ImageUnproven:
    case DeviceFailure::FieldOutOfRange:
        return ExitStatus::InvalidConfiguration;
    case DeviceFailure::WriteFailed:
        return ExitStatus::WriteFailed;
    case DeviceFailure::VerifyFailed:
        return ExitStatus::VerifyFailed;
    case DeviceFailure::ScheduleNotSupported:
        return ExitStatus::NotSupported;
    case DeviceFailure::OtherUnit:
        return ExitStatus::OtherUnit;
    case DeviceFailure::Interrupted:
    case DeviceFailure::InterruptedAfterBackup:
    case DeviceFailure::InterruptedWithoutBackup:
        return ExitStatus::Interrupted;
    }
    return ExitStatus::InvalidConfiguration;
}
#pragma GCC diagnostic pop
