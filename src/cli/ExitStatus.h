#pragma once

// The exit statuses of kelm, one per kind of failure. Scripts rely on the
// numbers: keep them.
namespace ExitStatus {
inline constexpr int Ok = 0;
inline constexpr int Differences = 1;      // diff: the files differ
inline constexpr int Usage = 2;            // bad command line or argument
inline constexpr int FileError = 3;        // a file could not be read or written
inline constexpr int InvalidConfiguration = 4; // a value the window refuses, or a wrong CRC
inline constexpr int NoQev = 5;            // the QEV was not found or did not answer
inline constexpr int PortDenied = 6;       // the QEV's port exists but may not be opened, or another program holds it
inline constexpr int NoUnit = 7;           // the unit did not answer, or a read failed
inline constexpr int WrongProductType = 8; // the unit is not a KELM
inline constexpr int WriteFailed = 9;      // the unit refused a write
inline constexpr int VerifyFailed = 10;    // the read-back differs from what was written
inline constexpr int NotSupported = 11;    // the unit's program is too old for the configuration
inline constexpr int BackupFailed = 12;    // the backup before a write could not be saved
inline constexpr int OutputFailed = 13;    // standard output could not be written
inline constexpr int Interrupted = 14;     // SIGINT or SIGTERM ended a device command
inline constexpr int OtherUnit = 15;       // restore: the backup is another unit's

struct Meaning
{
    int status;
    const char *text;
};

// What each status means, as `kelm --help` explains it.
inline constexpr Meaning Meanings[] = {
    {Ok, "success"},
    {Differences, "diff: the files differ (--unit: the file and the unit differ)"},
    {Usage, "bad command line or argument"},
    {FileError, "a file could not be read or written"},
    {InvalidConfiguration, "the configuration holds a value the window refuses, or its CRC is wrong"},
    {NoQev, "no contact with the QEV"},
    {PortDenied, "the QEV's port may not be opened (permission denied, or another program holds it)"},
    {NoUnit, "no contact with the KELM, or a read failed"},
    {WrongProductType, "the connected unit is not a KELM"},
    {WriteFailed, "the KELM refused a write"},
    {VerifyFailed, "verification failed: the KELM holds other bytes than were written"},
    {NotSupported, "the KELM's program is too old for the configuration (time schedule)"},
    {BackupFailed, "the backup before a write could not be saved"},
    {OutputFailed, "standard output could not be written (a full disk, a closed pipe)"},
    {Interrupted, "interrupted (SIGINT, SIGTERM) after the block in flight; a write may be half done"},
    {OtherUnit, "restore: the backup is of another unit (--other-unit writes it all the same)"},
};
}
