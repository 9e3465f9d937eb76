// The service log on Linux: the PC's time zone is set through TZ, and the
// test watches the log's own connections through the system's SQLite library,
// which Qt's driver shares there (on Windows the driver carries its own copy).
#include "ServiceLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <vector>

namespace {

ServiceRecord ReadRecord(const QDateTime &time)
{
    ServiceRecord record;
    record.command = QStringLiteral("read");
    record.time = time;
    return record;
}

// The record keeps the moment in UTC and as the PC's wall-clock time with the
// offset that held then; the instants are fixed, so summer and winter do not
// depend on the day the test runs.
TEST(ServiceLog, KeepsTheLocalTimeWithItsOffset)
{
    struct Case
    {
        const char *zone;
        const char *utc;
        const char *local;
    };
    const Case cases[] = {
        {"Europe/Stockholm", "2025-07-01T10:00:00Z", "2025-07-01T12:00:00+02:00"},
        {"Europe/Stockholm", "2025-01-15T10:00:00Z", "2025-01-15T11:00:00+01:00"},
        {"America/New_York", "2025-07-01T10:00:00Z", "2025-07-01T06:00:00-04:00"},
        {"UTC", "2025-07-01T10:00:00Z", "2025-07-01T10:00:00Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.utc);
        const TestSupport::PcTimeZone pc(c.zone);
        QTemporaryDir dir;
        ServiceLog log(dir.path());
        const QDateTime instant = QDateTime::fromString(QLatin1String(c.utc), Qt::ISODate);
        ASSERT_TRUE(instant.isValid());
        // The commands hand over the local time; a UTC time must give the same record.
        ServiceRecord local = ReadRecord(instant.toLocalTime());
        ServiceRecord utc = ReadRecord(instant.toUTC());
        ASSERT_TRUE(log.Add(local)) << log.LastError().toStdString();
        ASSERT_TRUE(log.Add(utc)) << log.LastError().toStdString();
        std::vector<ServiceRecord> records;
        ASSERT_TRUE(log.Records(records)) << log.LastError().toStdString();
        ASSERT_EQ(records.size(), 2u);
        for (const ServiceRecord &record : records) {
            EXPECT_EQ(record.localTime.toStdString(), c.local);
            EXPECT_EQ(record.time.toUTC().toString(Qt::ISODate).toStdString(), c.utc);
        }
    }
}

// Watches every SQLite connection the process opens from now on. Before each
// statement that a connection runs inside a transaction of its own, a second
// connection (the probe) tries to begin writing to the same database, as
// another kelm process logging at the same moment would.
class TransactionWatch
{
public:
    explicit TransactionWatch(const QString &databasePath)
    {
        s_watch = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Attach));
        m_opening = true;
        const int opened = sqlite3_open_v2(databasePath.toUtf8().constData(), &m_probe,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        m_opening = false;
        EXPECT_EQ(opened, SQLITE_OK);
    }
    ~TransactionWatch()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Attach));
        s_watch = nullptr;
        sqlite3_close(m_probe);
    }
    TransactionWatch(const TransactionWatch &) = delete;
    TransactionWatch &operator=(const TransactionWatch &) = delete;

    int statementsInTransaction = 0;
    std::vector<std::string> probeCouldWriteBefore; // the statements before which it could

private:
    static int Attach(sqlite3 *db, const char **, const sqlite3_api_routines *)
    {
        if (s_watch && !s_watch->m_opening)
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Traced, s_watch);
        return SQLITE_OK;
    }

    static int Traced(unsigned, void *context, void *statement, void *sql)
    {
        auto *watch = static_cast<TransactionWatch *>(context);
        if (sqlite3_get_autocommit(sqlite3_db_handle(static_cast<sqlite3_stmt *>(statement))))
            return 0;
        ++watch->statementsInTransaction;
        if (watch->ProbeCanWrite())
            watch->probeCouldWriteBefore.push_back(static_cast<const char *>(sql));
        return 0;
    }

    // The probe never waits for a lock: busy means another connection holds it.
    bool ProbeCanWrite()
    {
        const int begun = sqlite3_exec(m_probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (begun != SQLITE_OK)
            return false;
        sqlite3_exec(m_probe, "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    }

    static inline TransactionWatch *s_watch = nullptr;
    sqlite3 *m_probe = nullptr;
    bool m_opening = false;
};

// Processes that find the log without its tables (a new log, or one of an
// older schema) all set out to make them; the first to begin must hold the
// database for writing from its first statement on, or a second one reads the
// old version too and then fails to write.
TEST(ServiceLog, ItsSchemaIsMadeUnderTheWriteLockFromTheFirstStatement)
{
    QTemporaryDir dir;
    ServiceLog log(dir.path());
    {
        TransactionWatch watch(log.Path());
        ServiceRecord record = ReadRecord(QDateTime::currentDateTime());
        ASSERT_TRUE(log.Add(record)) << log.LastError().toStdString();
        EXPECT_GT(watch.statementsInTransaction, 0) << "the schema is made in one transaction";
        EXPECT_EQ(watch.probeCouldWriteBefore, std::vector<std::string>());
    }
    std::vector<ServiceRecord> records;
    ASSERT_TRUE(log.Records(records)) << log.LastError().toStdString();
    EXPECT_EQ(records.size(), 1u);
}

} // namespace
