/*
 * Implements the restore command, which loads a backup file and writes it into the unit through
 * WriteToUnit in restore mode. Restore mode also writes the radio codes, refuses a file whose CRC
 * is wrong, and checks the serial number unless --other-unit is given.
 */
#include "WriteToUnit.h"

#include "CommandArguments.h"
#include "CommonOptions.h"
#include "ExitStatus.h"

namespace {
using namespace ExitStatus;

int Run(CommandContext &context, const QCommandLineParser &parser)
{
    // true selects restore mode: CRC check, serial-number check and RestoreToDevice instead of
    // WriteToDevice.
    return WriteToUnit(context, parser, true);
}
}

extern const CliCommand RestoreCommand = {
    .name = "restore",
    .summary = "Write a backup back into the unit as write would, its radio codes included.",
    .arguments = {{"FILE", CommandArguments::ConfigurationFile}},
    .options = {CommonOptions::NoBackup(),
                {{QStringLiteral("other-unit")},
                 "Write the backup even when it is of another unit (serial number) than the one connected.",
                 nullptr,
                 "restore: write a backup of another unit (serial number)."}},
    .device = true,
    .statuses = {Ok, Usage, FileError, InvalidConfiguration, NoQev, PortDenied, NoUnit, WrongProductType,
                 Interrupted, WriteFailed, VerifyFailed, BackupFailed, NotSupported, OtherUnit},
    .run = Run,
};
