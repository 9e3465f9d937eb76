#pragma once

#include "ConfigImage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class QSqlDatabase;
class QSqlError;

// One device command as the service log keeps it.
struct ServiceRecord
{
    // The result of a record logged before its command wrote to the unit;
    // it stays so when the command never ended (killed, power lost).
    static constexpr int InProgress = 11673;

    qint64 id = 0;
    QDateTime time;          // when the command ended; kept in UTC and as the PC's local time
    QString localTime;       // the local time as it was written, with its offset
    QString command;         // read, write, restore, codes, compare
    int result = 0;          // 0, or the number of the text that reported the failure
    qint64 serialNumber = -1; // -1 when the unit's factory area was not read
    QString programVersion;  // "02.08-00"
    QString productionDate;  // "2024-05-14", empty when not read or not a date
    int crcBefore = -1;      // the unit's CRC byte before and after; -1 when unknown
    int crcAfter = -1;
    QString configFile;      // the configuration file the command worked with
    QString backupPath;      // the backup saved before a write
    QByteArray imageWritten; // the 256 bytes a write sent (empty for the other commands)

    // Serial number, program version and production date from a factory area.
    void TakeUnit(const ImageBuffer &unit);
};

// The service log: one SQLite database, History.sqlite in the data folder,
// with a record of every device command run from the window or kelm. Each call
// opens the database and closes it again, and the journal is a write-ahead log
// with a busy timeout, so the window and several kelm processes may log at
// once. A log that cannot be written never stops a command: the caller only
// says so.
class ServiceLog
{
public:
    static constexpr const char *FileName = "History.sqlite";
    // Schema versions (PRAGMA user_version): 1 the records, 2 their index by
    // serial number. Each later version only adds, so an older program can
    // still log into a newer database.
    static constexpr int SchemaVersion = 2;

    explicit ServiceLog(const QString &dataDirectory);

    QString Path() const { return m_path; }
    // How the window names a command ("Läs från enhet") and a result ("0",
    // "11409 Ingen kontakt med QEV!").
    static QString CommandText(const QString &command);
    static QString ResultText(int result);
    // Adds the record; its id is set to the new record's.
    bool Add(ServiceRecord &record);
    // Replaces the record with record's id by record; adds it when the id is
    // 0 (it could not be added before) or no longer in the log.
    bool Complete(ServiceRecord &record);
    // Newest first; only one unit's when serialNumber is not negative.
    bool Records(std::vector<ServiceRecord> &records, qint64 serialNumber = -1);
    // Why the last call failed.
    QString LastError() const { return m_lastError; }
    // The message that a damaged database was moved aside and a new one
    // started; given once, then empty.
    QString TakeNotice();

private:
    class Connection;
    bool Open(Connection &connection);
    // Brings the schema up to SchemaVersion.
    bool Prepare(Connection &connection);
    // Runs work on an open, prepared database; a damaged file is moved aside
    // and work runs once more on a new one.
    bool Use(const std::function<bool(QSqlDatabase &)> &work);
    bool Failed(const QSqlError &error);
    // Inserts the record, or replaces the one with its id.
    bool Store(ServiceRecord &record);
    bool MoveAside();

    QString m_path;
    QString m_lastError;
    QString m_notice;
    bool m_damaged = false;
};
