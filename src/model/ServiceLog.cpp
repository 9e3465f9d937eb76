#include "ServiceLog.h"

#include "KelmData.h"
#include "SystemError.h"
#include "TextTable.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <cerrno>

namespace {
// SQLite's primary result codes that the log tells apart.
enum SqliteCode {
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteIoError = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADatabase = 26,
};
// Another program holding the log locked makes a device command wait no
// longer than this; the record then goes to the pending file.
constexpr int BusyTimeoutMs = 150;
// Writers of the pending file hold its lock only for one append or one
// merge, so it is looked at often and waited for briefly: an append waits at
// most this long (a device command so waits 250 ms in all), and a merge that
// finds it taken leaves the records for a later call.
constexpr int PendingAppendWaitMs = 100;
constexpr int PendingMergeWaitMs = 20;
constexpr int PendingLockLookMs = 5;

const char *const RecordColumns = "time_utc, time_local, command, result, serial_number, program_version,"
                                  " production_date, crc_before, crc_after, config_file, backup_path, image_written, id";
constexpr int ImageColumn = 11;
constexpr int ColumnCount = 13;

// The steps from each schema version to the next; step i leaves version i + 1.
const char *const Migrations[][2] = {
    {"CREATE TABLE service_records ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " time_utc TEXT NOT NULL,"
     " time_local TEXT NOT NULL,"
     " command TEXT NOT NULL,"
     " result INTEGER NOT NULL,"
     " serial_number INTEGER,"
     " program_version TEXT,"
     " production_date TEXT,"
     " crc_before INTEGER,"
     " crc_after INTEGER,"
     " config_file TEXT,"
     " backup_path TEXT,"
     " image_written BLOB)",
     nullptr},
    {"CREATE INDEX service_records_serial ON service_records (serial_number, time_utc)", nullptr},
    // Newest first without sorting the whole log, and filtered on the
    // serial number from the index alone.
    {"CREATE INDEX service_records_time ON service_records (time_utc, serial_number)", nullptr},
};
static_assert(std::size(Migrations) == ServiceLog::SchemaVersion);

QVariant OrNull(qint64 value)
{
    return value < 0 ? QVariant() : QVariant(value);
}

QVariant OrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The record as the values of RecordColumns.
QVariantList RowOf(const ServiceRecord &record)
{
    const QDateTime local = record.time.toLocalTime();
    return {record.time.toUTC().toString(Qt::ISODate),
            local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate),
            record.command,
            record.result,
            OrNull(record.serialNumber),
            OrNull(record.programVersion),
            OrNull(record.productionDate),
            OrNull(record.crcBefore),
            OrNull(record.crcAfter),
            OrNull(record.configFile),
            OrNull(record.backupPath),
            record.imageWritten.isEmpty() ? QVariant() : QVariant(record.imageWritten),
            record.id > 0 ? QVariant(record.id) : QVariant()};
}

// One line of the pending file: the row as a JSON array, the image in hex.
QByteArray PendingLine(const QVariantList &row)
{
    QJsonArray array;
    for (int column = 0; column < ColumnCount; ++column) {
        const QVariant &value = row[column];
        if (value.isNull())
            array.append(QJsonValue());
        else if (column == ImageColumn)
            array.append(QString::fromLatin1(value.toByteArray().toHex()));
        else
            array.append(QJsonValue::fromVariant(value));
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

// The rows of the pending file; a line cut short by a failed append is left out.
std::vector<QVariantList> PendingRows(const QByteArray &content)
{
    std::vector<QVariantList> rows;
    for (const QByteArray &line : content.split('\n')) {
        const QJsonArray array = QJsonDocument::fromJson(line).array();
        if (array.size() != ColumnCount || !array[0].isString() || !array[2].isString() || !array[3].isDouble())
            continue;
        QVariantList row;
        for (int column = 0; column < ColumnCount; ++column) {
            const QJsonValue value = array[column];
            if (value.isNull())
                row << QVariant();
            else if (column == ImageColumn)
                row << QByteArray::fromHex(value.toString().toLatin1());
            else if (value.isDouble())
                row << QVariant(qint64(value.toDouble()));
            else
                row << value.toString();
        }
        rows.push_back(row);
    }
    return rows;
}

bool TakeLock(QLockFile &lock, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(PendingLockLookMs);
    }
    return true;
}

int PrimaryCode(const QSqlError &error)
{
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    return isNumber ? code & 0xFF : -1;
}
}

void ServiceRecord::TakeUnit(const ImageBuffer &unit)
{
    serialNumber = KelmData::SerialNumber(unit);
    programVersion = KelmData::ProgramVersionText(unit);
    const QDate date = KelmData::ProductionDate(unit);
    productionDate = date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// One connection of its own for each call: the window and kelm never keep the
// database open between commands.
class ServiceLog::Connection
{
public:
    explicit Connection(const QString &path)
        : m_name(QStringLiteral("kelm-service-log-%1").arg(s_next.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    }
    ~Connection()
    {
        {
            QSqlDatabase db = Db();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase Db() const { return QSqlDatabase::database(m_name, false); }

private:
    static inline QAtomicInteger<int> s_next{0};
    QString m_name;
};

ServiceLog::ServiceLog(const QString &dataDirectory)
    : m_path(QDir(dataDirectory).filePath(QLatin1String(FileName)))
{
}

QString ServiceLog::CommandText(const QString &command)
{
    static const std::pair<const char *, int> Names[] = {
        {"read", 10109}, {"write", 10110}, {"codes", 10111}, {"compare", 11731}, {"restore", 11697},
    };
    for (const auto &[key, text] : Names) {
        if (command == QLatin1String(key))
            return TextTable::Text(text).remove(QLatin1Char('&'));
    }
    return command;
}

QString ServiceLog::ResultText(int result)
{
    if (result < 10001)
        return QString::number(result);
    return QString::number(result) + QLatin1Char(' ') + TextTable::Text(result).section(QLatin1Char('\n'), 0, 0);
}

QString ServiceLog::TakeNotice()
{
    QString notice;
    std::swap(notice, m_notice);
    return notice;
}

bool ServiceLog::MoveAside()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    // A damaged log that cannot be moved stays, and is reported as damaged.
    if (!QFile::rename(m_path, aside))
        return false;
    // The journal files belong to the damaged database, not to the new one.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString journal = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(journal))
            QFile::rename(journal, aside + QLatin1String(suffix));
    }
    m_notice = TextTable::Format(11699, {QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(aside)});
    return true;
}

bool ServiceLog::Fail(Failure failure, const QString &reason)
{
    m_failure = failure;
    m_lastError = reason;
    return false;
}

bool ServiceLog::Failed(const QSqlError &error)
{
    switch (PrimaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return Fail(Failure::Busy, TextTable::Text(11721));
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return Fail(Failure::Damaged, TextTable::Text(11727));
    case SqliteReadOnly:
        return Fail(Failure::Other, TextTable::Text(11723));
    // The same words as a failed system call gives for these.
    case SqliteIoError:
        return Fail(Failure::Other, SystemError::Text(EIO));
    case SqliteFull:
        return Fail(Failure::Other, SystemError::Text(ENOSPC));
    case SqliteCantOpen:
        return Fail(Failure::Other, TextTable::Text(11725));
    case -1:
        // The driver's own complaint, without a code from SQLite: its text
        // comes from the toolkit's catalogue in the interface language.
        return Fail(Failure::Other, error.driverText());
    default:
        return Fail(Failure::Other, TextTable::Format(11728, {error.nativeErrorCode()}));
    }
}

bool ServiceLog::Exec(QSqlQuery &query, const QString &statement)
{
    return query.exec(statement) || Failed(query.lastError());
}

bool ServiceLog::Open(Connection &connection)
{
    const QFileInfo file(m_path);
    if (file.exists() && !file.isFile())
        return Fail(Failure::Other, TextTable::Format(11729, {QDir::toNativeSeparators(m_path)}));
    if (!QDir().mkpath(file.absolutePath()))
        return Fail(Failure::Other, TextTable::Format(11730, {QDir::toNativeSeparators(file.absolutePath())}));
    QSqlDatabase db = connection.Db();
    if (!db.open())
        return Failed(db.lastError());
    return true;
}

bool ServiceLog::Prepare(Connection &connection)
{
    QSqlDatabase db = connection.Db();
    QSqlQuery query(db);
    if (!Exec(query, QStringLiteral("PRAGMA user_version")))
        return false;
    if (!query.next())
        return Failed(query.lastError());
    if (query.value(0).toInt() >= SchemaVersion)
        return true;
    // The write-ahead journal lets readers and one writer work at once; the
    // setting stays with the file.
    if (!Exec(query, QStringLiteral("PRAGMA journal_mode=WAL")))
        return false;
    // Only one process migrates; the others wait, then find the work done.
    if (!Exec(query, QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    int version = 0;
    if (Exec(query, QStringLiteral("PRAGMA user_version")) && query.next())
        version = query.value(0).toInt();
    for (; version < SchemaVersion && m_failure == Failure::None; ++version) {
        for (const char *statement : Migrations[version]) {
            if (statement && !Exec(query, QLatin1String(statement)))
                break;
        }
        if (m_failure == Failure::None)
            Exec(query, QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
    }
    if (m_failure != Failure::None || !Exec(query, QStringLiteral("COMMIT"))) {
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

bool ServiceLog::Use(const std::function<bool(QSqlDatabase &)> &work)
{
    m_lastError.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_failure = Failure::None;
        {
            Connection connection(m_path);
            if (Open(connection) && Prepare(connection)) {
                QSqlDatabase db = connection.Db();
                if (work(db))
                    return true;
            }
        }
        // A damaged file is kept aside and the log starts again, once. A
        // locked one is only busy: it is never taken for damaged.
        if (m_failure != Failure::Damaged || attempt > 0 || !MoveAside())
            return false;
    }
    return false;
}

bool ServiceLog::Insert(QSqlDatabase &db, const QVariantList &row, qint64 *id)
{
    QSqlQuery insert(db);
    // INSERT OR REPLACE keeps the id of a record begun earlier; a row without
    // an id, or whose record is no longer there, is added as a new one.
    if (!insert.prepare(QStringLiteral("INSERT OR REPLACE INTO service_records (%1)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(QLatin1String(RecordColumns))))
        return Failed(insert.lastError());
    for (const QVariant &value : row)
        insert.addBindValue(value);
    if (!insert.exec())
        return Failed(insert.lastError());
    if (id)
        *id = insert.lastInsertId().toLongLong();
    return true;
}

bool ServiceLog::MergePending(QSqlDatabase &db, bool &merged)
{
    merged = false;
    // The caller holds the log's write lock, so one merge runs at a time. It
    // takes the pending file over by renaming it, under the pending lock for
    // only that moment; appends after it start a new file. A taken-over file
    // whose merge did not end in a commit is merged before anything new.
    const QString taken = TakenPendingPath();
    if (!QFileInfo(taken).isFile()) {
        // Something else by that name (a FIFO would block the read) is left alone.
        if (!QFileInfo(PendingPath()).isFile())
            return true;
        QLockFile lock(PendingPath() + QStringLiteral(".lock"));
        if (!TakeLock(lock, PendingMergeWaitMs) || !QFile::rename(PendingPath(), taken))
            return true;
    }
    QFile file(taken);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray content = file.readAll();
    file.close();
    for (const QVariantList &row : PendingRows(content)) {
        if (!Insert(db, row))
            return false;
    }
    merged = true;
    return true;
}

bool ServiceLog::KeepPending(const QVariantList &row)
{
    const QFileInfo pending(PendingPath());
    if (pending.exists() && !pending.isFile())
        return false;
    QLockFile lock(PendingPath() + QStringLiteral(".lock"));
    if (!TakeLock(lock, PendingAppendWaitMs))
        return false;
    // One append of the whole line: a second process appending at the same
    // time adds its own line after it, never into it.
    QFile file(PendingPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray line = PendingLine(row);
    return file.write(line) == line.size();
}

bool ServiceLog::Add(ServiceRecord &record)
{
    record.id = 0;
    return Store(record);
}

bool ServiceLog::Complete(ServiceRecord &record)
{
    return Store(record);
}

bool ServiceLog::Store(ServiceRecord &record)
{
    m_deferred.clear();
    const QVariantList row = RowOf(record);
    bool merged = false;
    qint64 id = 0;
    const bool added = Use([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!Exec(query, QStringLiteral("BEGIN IMMEDIATE")))
            return false;
        if (!MergePending(db, merged) || !Insert(db, row, &id) || !Exec(query, QStringLiteral("COMMIT"))) {
            query.exec(QStringLiteral("ROLLBACK"));
            return false;
        }
        return true;
    });
    if (added && merged)
        QFile::remove(TakenPendingPath());
    if (added)
        record.id = id;
    if (added || m_failure != Failure::Busy)
        return added;
    if (!KeepPending(row))
        return false;
    m_deferred = TextTable::Format(11720, {QDir::toNativeSeparators(PendingPath())});
    return true;
}

bool ServiceLog::Browse(const std::function<bool(QSqlDatabase &)> &look)
{
    m_lastError.clear();
    // Nothing logged yet: no database is made just for looking.
    const bool pending = QFileInfo::exists(PendingPath()) || QFileInfo::exists(TakenPendingPath());
    if (!QFileInfo::exists(m_path) && !pending) {
        QSqlDatabase none;
        return look(none);
    }
    // Records kept while the log was locked are added first, so that they
    // show; a log still locked or read-only shows what it has.
    if (pending) {
        bool merged = false;
        const bool added = Use([&](QSqlDatabase &db) {
            QSqlQuery query(db);
            if (!Exec(query, QStringLiteral("BEGIN IMMEDIATE")))
                return false;
            if (!MergePending(db, merged) || !Exec(query, QStringLiteral("COMMIT"))) {
                query.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
            return true;
        });
        if (added && merged)
            QFile::remove(TakenPendingPath());
    }
    return Use(look);
}

bool ServiceLog::Records(std::vector<ServiceRecord> &records, qint64 serialNumber)
{
    records.clear();
    return Browse([&](QSqlDatabase &db) {
        if (!db.isOpen())
            return true;
        records.clear();
        QSqlQuery query(db);
        QString sql = QStringLiteral(
            "SELECT id, time_utc, time_local, command, result, serial_number, program_version, production_date,"
            " crc_before, crc_after, config_file, backup_path, image_written FROM service_records");
        if (serialNumber >= 0)
            sql += QStringLiteral(" WHERE serial_number = ?");
        sql += QStringLiteral(" ORDER BY time_utc DESC, id DESC");
        if (!query.prepare(sql))
            return Failed(query.lastError());
        if (serialNumber >= 0)
            query.addBindValue(serialNumber);
        if (!query.exec())
            return Failed(query.lastError());
        while (query.next()) {
            ServiceRecord record;
            record.id = query.value(0).toLongLong();
            record.time = QDateTime::fromString(query.value(1).toString(), Qt::ISODate);
            record.localTime = query.value(2).toString();
            record.command = query.value(3).toString();
            record.result = query.value(4).toInt();
            record.serialNumber = query.value(5).isNull() ? -1 : query.value(5).toLongLong();
            record.programVersion = query.value(6).toString();
            record.productionDate = query.value(7).toString();
            record.crcBefore = query.value(8).isNull() ? -1 : query.value(8).toInt();
            record.crcAfter = query.value(9).isNull() ? -1 : query.value(9).toInt();
            record.configFile = query.value(10).toString();
            record.backupPath = query.value(11).toString();
            record.imageWritten = query.value(12).toByteArray();
            records.push_back(record);
        }
        // A damaged page met on the way ends the rows early with an error.
        return !query.lastError().isValid() || Failed(query.lastError());
    });
}
