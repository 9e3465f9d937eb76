#pragma once

// The numbers of the texts that code chooses between or reports a result
// with, named once. Each is a key of the text table (texts.*.tsv).
namespace TextId {
// Read From Device
inline constexpr int Reading = 11304;
inline constexpr int ReadSucceeded = 11305;
inline constexpr int ReadFailed = 11306;
inline constexpr int FieldOutOfRange = 11418;
// Write To Device
inline constexpr int Writing = 11401;
inline constexpr int Verifying = 11402;
inline constexpr int Done = 11403;
inline constexpr int WriteSucceeded = 11404;
inline constexpr int RestartUnitClock = 11405;
inline constexpr int VerifyFailed = 11406;
inline constexpr int WriteFailed = 11407;
inline constexpr int NoContactWithUnit = 11408;
inline constexpr int NoContactWithQev = 11409;
inline constexpr int WrongProductType = 11431;
inline constexpr int ImageUnproven = 11434;
inline constexpr int ScheduleNotSupported = 11504;
// Files
inline constexpr int FileNotFound = 11441;
// Backups and interruption
inline constexpr int WriteWithoutBackupQuestion = 11665;
inline constexpr int WritingWithoutBackup = 11666;
inline constexpr int Interrupted = 11674;
inline constexpr int InterruptedRestoreBackup = 11675;
inline constexpr int InterruptedNoBackup = 11676;
inline constexpr int OtherUnit = 11677;
inline constexpr int BackupCrcWrong = 11678;
inline constexpr int ServiceLogNotWritten = 11698;
} // namespace TextId
