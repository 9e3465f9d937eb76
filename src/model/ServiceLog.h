#pragma once

#include "ConfigImage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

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
// with a short busy timeout, so the window and several kelm processes may log
// at once. A log that cannot be written never stops a command: the caller only
// says so. A record that finds the log locked by another program is kept in
// History.sqlite.pending beside it, and the next call that can write the log
// adds it there.
class ServiceLog
{
public:
    static constexpr const char *FileName = "History.sqlite";
    static constexpr const char *PendingSuffix = ".pending";
    // Schema versions (PRAGMA user_version): 1 the records, 2 their index by
    // serial number, 3 their index by time. Each later version only adds, so
    // an older program can still log into a newer database.
    static constexpr int SchemaVersion = 3;

    explicit ServiceLog(const QString &dataDirectory);

    QString Path() const { return m_path; }
    QString PendingPath() const { return m_path + QLatin1String(PendingSuffix); }
    // How the window names a command ("Läs från enhet") and a result ("0",
    // "11409 Ingen kontakt med QEV!").
    static QString CommandText(const QString &command);
    static QString ResultText(int result);
    // Adds the record and sets its id to the new record's. True also when the
    // log was locked and the record went to the pending file; Deferred() then
    // says so, and the record keeps the id 0.
    bool Add(ServiceRecord &record);
    // A record whose id the caller does not keep.
    bool Add(ServiceRecord &&record) { return Add(record); }
    // Replaces the record with record's id by record; adds it when the id is
    // 0 (it could not be added before) or no longer in the log.
    bool Complete(ServiceRecord &record);
    // Newest first; only one unit's when serialNumber is not negative.
    bool Records(std::vector<ServiceRecord> &records, qint64 serialNumber = -1);
    // Runs look on the log opened for reading, for as long as look takes (a
    // dialog browsing it); look gets a closed database when nothing has been
    // logged yet. look reports a failed query through Failed().
    bool Browse(const std::function<bool(QSqlDatabase &)> &look);
    // Takes note of a failed query: its reason becomes LastError(), and a
    // damaged log is moved aside when the call ends. Always false.
    bool Failed(const QSqlError &error);
    // Why the last call failed, in the interface language.
    QString LastError() const { return m_lastError; }
    // The note that the last Add found the log locked and kept its record in
    // the pending file; empty otherwise.
    QString Deferred() const { return m_deferred; }
    // The message that a damaged database was moved aside and a new one
    // started; given once, then empty.
    QString TakeNotice();

private:
    class Connection;
    enum class Failure { None, Busy, Damaged, Other };
    bool Open(Connection &connection);
    // Brings the schema up to SchemaVersion.
    bool Prepare(Connection &connection);
    // Runs work on an open, prepared database; a damaged file is moved aside
    // and work runs once more on a new one.
    bool Use(const std::function<bool(QSqlDatabase &)> &work);
    bool Fail(Failure failure, const QString &reason);
    bool Exec(QSqlQuery &query, const QString &statement);
    // Inserts the row, or replaces the record with the row's id; id is set
    // to the record's.
    bool Insert(QSqlDatabase &db, const QVariantList &row, qint64 *id = nullptr);
    // Adds the record, or replaces the one with its id.
    bool Store(ServiceRecord &record);
    // Adds the records of the pending file inside the caller's write
    // transaction; merged says the caller removes TakenPendingPath() once
    // that transaction is committed.
    bool MergePending(QSqlDatabase &db, bool &merged);
    QString TakenPendingPath() const { return PendingPath() + QStringLiteral(".merging"); }
    bool KeepPending(const QVariantList &row);
    bool MoveAside();

    QString m_path;
    QString m_lastError;
    QString m_notice;
    QString m_deferred;
    Failure m_failure = Failure::None;
};
