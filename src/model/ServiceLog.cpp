#include "ServiceLog.h"

#include "KelmData.h"
#include "SystemError.h"
#include "TextTable.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// SQLite's result codes for a file that is no database or a damaged one.
const QString SqliteCorrupt = QStringLiteral("11");
const QString SqliteNotADatabase = QStringLiteral("26");
constexpr int BusyTimeoutMs = 15000;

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
};
static_assert(std::size(Migrations) == ServiceLog::SchemaVersion);

bool IsDamaged(const QSqlError &error)
{
    return error.nativeErrorCode() == SqliteCorrupt || error.nativeErrorCode() == SqliteNotADatabase;
}

QVariant OrNull(qint64 value)
{
    return value < 0 ? QVariant() : QVariant(value);
}

QVariant OrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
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
        {"read", 10109}, {"write", 10110}, {"codes", 10111}, {"compare", 11680}, {"restore", 11697},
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
    if (!QFile::rename(m_path, aside)) {
        m_lastError = TextTable::Format(11662, {QDir::toNativeSeparators(m_path), SystemError::LastText()});
        return false;
    }
    // The journal files belong to the damaged database, not to the new one.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString journal = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(journal))
            QFile::rename(journal, aside + QLatin1String(suffix));
    }
    m_notice = TextTable::Format(11699, {QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(aside)});
    return true;
}

bool ServiceLog::Open(Connection &connection)
{
    const QFileInfo file(m_path);
    if (file.exists() && !file.isFile()) {
        m_lastError = TextTable::Format(11662, {QDir::toNativeSeparators(m_path), TextTable::Text(11620)});
        return false;
    }
    if (!QDir().mkpath(file.absolutePath())) {
        m_lastError = TextTable::Format(11662, {QDir::toNativeSeparators(m_path), SystemError::LastText()});
        return false;
    }
    QSqlDatabase db = connection.Db();
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    return true;
}

bool ServiceLog::Failed(const QSqlError &error)
{
    m_lastError = error.text();
    m_damaged = IsDamaged(error);
    return false;
}

bool ServiceLog::Prepare(Connection &connection)
{
    QSqlDatabase db = connection.Db();
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return Failed(query.lastError());
    if (query.value(0).toInt() >= SchemaVersion)
        return true;
    // The write-ahead journal lets readers and one writer work at once; the
    // setting stays with the file.
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // Only one process migrates; the others wait, then find the work done.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Failed(query.lastError());
    int version = 0;
    if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
        version = query.value(0).toInt();
    for (; version < SchemaVersion; ++version) {
        for (const char *statement : Migrations[version]) {
            if (statement && !query.exec(QLatin1String(statement))) {
                Failed(query.lastError());
                query.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
        query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        Failed(query.lastError());
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

bool ServiceLog::Use(const std::function<bool(QSqlDatabase &)> &work)
{
    m_lastError.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_damaged = false;
        {
            Connection connection(m_path);
            if (!Open(connection))
                return false;
            if (Prepare(connection)) {
                QSqlDatabase db = connection.Db();
                if (work(db))
                    return true;
            }
        }
        // A damaged file is kept aside and the log starts again, once.
        if (!m_damaged || attempt > 0 || !MoveAside())
            return false;
    }
    return false;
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
    return Use([&](QSqlDatabase &db) {
        QSqlQuery insert(db);
        // INSERT OR REPLACE keeps the id of the record begun earlier; a
        // record that is no longer there is simply added again.
        insert.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO service_records (id, time_utc, time_local, command, result, serial_number,"
            " program_version, production_date, crc_before, crc_after, config_file, backup_path, image_written)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(record.id > 0 ? QVariant(record.id) : QVariant());
        const QDateTime local = record.time.toLocalTime();
        insert.addBindValue(record.time.toUTC().toString(Qt::ISODate));
        insert.addBindValue(local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate));
        insert.addBindValue(record.command);
        insert.addBindValue(record.result);
        insert.addBindValue(OrNull(record.serialNumber));
        insert.addBindValue(OrNull(record.programVersion));
        insert.addBindValue(OrNull(record.productionDate));
        insert.addBindValue(OrNull(record.crcBefore));
        insert.addBindValue(OrNull(record.crcAfter));
        insert.addBindValue(OrNull(record.configFile));
        insert.addBindValue(OrNull(record.backupPath));
        insert.addBindValue(record.imageWritten.isEmpty() ? QVariant() : QVariant(record.imageWritten));
        if (!insert.exec())
            return Failed(insert.lastError());
        record.id = insert.lastInsertId().toLongLong();
        return true;
    });
}

bool ServiceLog::Records(std::vector<ServiceRecord> &records, qint64 serialNumber)
{
    records.clear();
    m_lastError.clear();
    // Nothing logged yet: no database is made just for looking.
    if (!QFileInfo::exists(m_path))
        return true;
    return Use([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        QString sql = QStringLiteral(
            "SELECT id, time_utc, time_local, command, result, serial_number, program_version, production_date,"
            " crc_before, crc_after, config_file, backup_path, image_written FROM service_records");
        if (serialNumber >= 0)
            sql += QStringLiteral(" WHERE serial_number = ?");
        sql += QStringLiteral(" ORDER BY time_utc DESC, id DESC");
        query.prepare(sql);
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
        return true;
    });
}
