/*
 * Tests ServiceLog, the SQLite history of service commands kept as History.sqlite in a temporary
 * folder, and ServiceLogModel, which shows that history filtered by serial number. OtherConnection
 * opens the same database under its own connection to hold an exclusive lock, so the tests can see
 * what Add and Complete do while another program writes: records wait in a pending file and are
 * merged by a later call once the lock is free. Other tests damage the file or put a directory in
 * its place to check that it is moved aside or reported. The model tests fill the log and check
 * the filtering and the newest-first order. Every ServiceLogTest gets a fresh folder and
 * ServiceLog.
 */
#include "ServiceLog.h"
#include "ServiceLogModel.h"
#include "TestSupport.h"
#include "TextTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Time, config file name and the 256-byte image all depend on minute, so records can be told apart
// and matched after a round trip; the non-ASCII file name checks that text is kept whole.
ServiceRecord Record(const char *command, qint64 serial, int minute)
{
    ServiceRecord record;
    record.command = QLatin1String(command);
    record.serialNumber = serial;
    record.time = QDateTime(QDate(2026, 3, 10), QTime(9, minute), Qt::UTC);
    record.configFile = QStringLiteral("/home/tech/Dörr %1.Kelm").arg(minute);
    record.imageWritten = QByteArray(256, char(minute));
    return record;
}

// A second program with the log open: it can take the write lock and keep it.
class OtherConnection
{
public:
    explicit OtherConnection(const QString &path)
    {
        // Registered under its own name, so Run and the destructor find this handle again without
        // touching any other connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~OtherConnection()
    {
        {
            // The handle lives in an inner block so it is gone before removeDatabase is called, as
            // Qt requires; ROLLBACK ends a lock that a failing test left held.
            QSqlDatabase db = QSqlDatabase::database(Name);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(Name);
    }
    bool Run(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(Name));
        const bool done = query.exec(statement);
        EXPECT_TRUE(done) << qPrintable(statement) << ": " << qPrintable(query.lastError().text());
        return done;
    }
    // Holds the log locked for writing until Release.
    void Lock() { Run(QStringLiteral("BEGIN EXCLUSIVE")); }
    void Release() { Run(QStringLiteral("COMMIT")); }

private:
    static constexpr const char *Name = "other-program";
};

class ServiceLogTest : public ::testing::Test
{
protected:
    // Every test needs a writable temporary folder; ServiceLog, built from folder.path(), keeps
    // its files there.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString LogPath() const { return folder.filePath(QStringLiteral("History.sqlite")); }

    std::vector<ServiceRecord> Records()
    {
        std::vector<ServiceRecord> records;
        EXPECT_TRUE(log.Records(records)) << qPrintable(log.LastError());
        return records;
    }

    // Lists the files a damaged log has been moved to, named History.sqlite.damaged- plus a
    // suffix.
    QStringList Aside() const { return QDir(folder.path()).entryList({QStringLiteral("History.sqlite.damaged-*")}); }

    QTemporaryDir folder;
    // Declared after folder, so the folder exists before the log is built from its path.
    ServiceLog log{folder.path()};
};

TEST_F(ServiceLogTest, ALockedLogDelaysACommandAMomentAndItsRecordsAreAddedOnceItIsFree)
{
    ASSERT_TRUE(log.Add(Record("read", 42, 1)));
    // Deferred stays empty while each record reaches the database.
    ASSERT_TRUE(log.Deferred().isEmpty());
    {
        OtherConnection other(LogPath());
        other.Lock();
        // While the lock is held, each Add returns true after a short wait instead of blocking,
        // keeping its record in the pending file; the elapsed-time check bounds that wait.
        for (int minute : {2, 3}) {
            QElapsedTimer timer;
            timer.start();
            EXPECT_TRUE(log.Add(Record("write", 42, minute))) << qPrintable(log.LastError());
            // The waits are 250 ms at most; the rest is margin for a loaded machine.
            EXPECT_LT(timer.elapsed(), 1500);
        }
        // Deferred then holds text 11720 formatted with the pending file's native path, and the
        // pending file holds one line per kept record, two here.
        EXPECT_EQ(log.Deferred(), TextTable::Format(11720, {QDir::toNativeSeparators(log.PendingPath())}));
        EXPECT_TRUE(QFileInfo(log.PendingPath()).isFile());
        EXPECT_EQ(TestSupport::ReadAll(log.PendingPath()).count('\n'), 2);
        EXPECT_TRUE(Aside().isEmpty()) << "a locked log is busy, not damaged";
        other.Release();
    }
    // The first Add after the lock is released merges the pending records, removes the pending
    // file and clears Deferred.
    ASSERT_TRUE(log.Add(Record("compare", 7, 4)));
    EXPECT_TRUE(log.Deferred().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(log.PendingPath()));

    const std::vector<ServiceRecord> records = Records();
    ASSERT_EQ(records.size(), 4u);
    // Kept whole while they waited: time, local time, file name, image.
    for (int i = 0; i < 4; ++i) {
        // Records come newest first: index 0 is the compare at minute 4, 1 and 2 are the kept
        // writes at minutes 3 and 2, and 3 is the first read, so index i holds minute 4 - i.
        const ServiceRecord expected = Record(i == 0 ? "compare" : i == 3 ? "read" : "write", i == 0 ? 7 : 42, 4 - i);
        EXPECT_EQ(records[size_t(i)].command, expected.command);
        EXPECT_EQ(records[size_t(i)].time, expected.time);
        EXPECT_EQ(records[size_t(i)].serialNumber, expected.serialNumber);
        EXPECT_EQ(records[size_t(i)].configFile, expected.configFile);
        EXPECT_EQ(records[size_t(i)].imageWritten, expected.imageWritten);
        EXPECT_FALSE(records[size_t(i)].localTime.isEmpty());
    }
}

// A write's record is begun before its first write command and completed at
// its end; a completion kept while the log was locked replaces the begun
// record when it is merged, so the log never shows the write twice.
TEST_F(ServiceLogTest, ACompletionKeptWhileLockedReplacesTheRecordItCompletes)
{
    ServiceRecord write = Record("write", 42, 1);
    write.result = 11673;
    // Add sets write.id, which Complete later uses to name the record it completes.
    ASSERT_TRUE(log.Add(write));
    ASSERT_GT(write.id, 0);
    {
        OtherConnection other(LogPath());
        other.Lock();
        write.result = 0;
        ASSERT_TRUE(log.Complete(write)) << qPrintable(log.LastError());
        EXPECT_FALSE(log.Deferred().isEmpty());
        other.Release();
    }
    // This Add merges the kept completion; the log still has two records, and the write's row
    // keeps its id and now has result 0.
    ASSERT_TRUE(log.Add(Record("read", 42, 2)));
    const std::vector<ServiceRecord> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].id, write.id);
    EXPECT_EQ(records[1].command, QStringLiteral("write"));
    EXPECT_EQ(records[1].result, 0);
}

TEST_F(ServiceLogTest, RecordsKeptWhileLockedShowInTheHistoryWithoutANewCommand)
{
    ASSERT_TRUE(log.Add(Record("read", 42, 1)));
    {
        OtherConnection other(LogPath());
        other.Lock();
        ASSERT_TRUE(log.Add(Record("read", 42, 2)));
        other.Release();
    }
    // Records alone merges what was kept, with no further Add, and removes the pending file.
    EXPECT_EQ(Records().size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(log.PendingPath()));
}

TEST_F(ServiceLogTest, ALockedLogWithoutRoomForThePendingRecordSaysSoInTheInterfaceLanguage)
{
    ASSERT_TRUE(log.Add(Record("read", 42, 1)));
    // A directory at the pending path leaves no room for the pending file, so Add fails and
    // LastError holds text 11721.
    ASSERT_TRUE(QDir().mkpath(log.PendingPath()));
    OtherConnection other(LogPath());
    other.Lock();
    EXPECT_FALSE(log.Add(Record("read", 42, 2)));
    EXPECT_EQ(log.LastError(), TextTable::Text(11721));
    other.Release();
}

TEST_F(ServiceLogTest, ALogWhoseSchemaPageIsDamagedIsMovedAsideAndANewOneStarted)
{
    for (int minute = 1; minute <= 20; ++minute)
        ASSERT_TRUE(log.Add(Record("read", 42, minute)));
    // The header (first 100 bytes) stays; the table of the schema after it is
    // overwritten.
    QFile file(LogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(100);
    ASSERT_TRUE(header.startsWith("SQLite format 3"));
    // The page size is bytes 16..17 of the header, big-endian; overwriting the rest of the first
    // page after the 100-byte header with 0x5a leaves the schema unreadable.
    const int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    ASSERT_TRUE(file.seek(100));
    ASSERT_EQ(file.write(QByteArray(pageSize - 100, '\x5a')), pageSize - 100);
    file.close();
    // Kept to check that the file moved aside is, byte for byte, the damaged log.
    const QByteArray damaged = TestSupport::ReadAll(LogPath());

    // Add still succeeds: the damaged file is moved aside, a new log is started holding only this
    // record, and TakeNotice names the moved file.
    EXPECT_TRUE(log.Add(Record("write", 42, 30))) << qPrintable(log.LastError());
    const QStringList aside = Aside();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(TestSupport::ReadAll(folder.filePath(aside[0])), damaged);
    EXPECT_TRUE(log.TakeNotice().contains(aside[0]));
    const std::vector<ServiceRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].command, QStringLiteral("write"));
}

TEST_F(ServiceLogTest, ALogThatIsNoFileIsNamedAsSuchNotAsAFileThatCannotBeWritten)
{
    // A directory at the log's path is not treated as damage: Records and Add both fail with text
    // 11729 naming the path, and nothing is moved aside.
    ASSERT_TRUE(QDir().mkpath(LogPath()));
    std::vector<ServiceRecord> records;
    EXPECT_FALSE(log.Records(records));
    EXPECT_EQ(log.LastError(), TextTable::Format(11729, {QDir::toNativeSeparators(LogPath())}));
    EXPECT_FALSE(log.Add(Record("read", 42, 1)));
    EXPECT_EQ(log.LastError(), TextTable::Format(11729, {QDir::toNativeSeparators(LogPath())}));
    EXPECT_TRUE(Aside().isEmpty());
}

TEST_F(ServiceLogTest, TheHistoryCommandColumnNamesTheCommandNotTheMenuEntry)
{
    // CommandText takes the command's name from the text table, without the menu entry's trailing
    // dots.
    EXPECT_EQ(ServiceLog::CommandText(QStringLiteral("compare")), TextTable::Text(11731));
    EXPECT_FALSE(ServiceLog::CommandText(QStringLiteral("compare")).contains(QStringLiteral("...")));
}

// ---- the History dialog's model ----

TEST(ServiceLogModelRanges, TheSerialPrefixBecomesRangesOfTheIndex)
{
    using Ranges = std::vector<std::pair<qint64, qint64>>;
    // A digit prefix becomes one range per length up to eight digits, capped at 16777215: "1677"
    // gives 1677 itself, then 16770..16779 and so on, with the eight-digit range cut at the cap. A
    // leading zero other than "0" alone, a non-digit, a sign, more than eight digits or a value
    // past the cap gives no ranges.
    const struct
    {
        const char *prefix;
        Ranges ranges;
    } cases[] = {
        {"1677", {{1677, 1677}, {16770, 16779}, {167700, 167799}, {1677000, 1677999}, {16770000, 16777215}}},
        {"9", {{9, 9}, {90, 99}, {900, 999}, {9000, 9999}, {90000, 99999}, {900000, 999999}, {9000000, 9999999}}},
        {"16777215", {{16777215, 16777215}}},
        {"16777216", {}},
        {"0", {{0, 0}}},
        {"01", {}},
        {"1a", {}},
        {"-1", {}},
        {"123456789", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServiceLogModel::SerialRanges(QLatin1String(c.prefix)), c.ranges) << c.prefix;
}

TEST_F(ServiceLogTest, TheModelFiltersOnTheSerialNumberNewestFirst)
{
    // The record with serial -1 shows an empty Serial cell, and only the empty prefix lists it.
    const qint64 serials[] = {1, 12, 123, 1234567, 999, -1, 21};
    int minute = 0;
    for (qint64 serial : serials) {
        ServiceRecord record = Record("read", serial, ++minute);
        record.backupPath = QStringLiteral("/b/%1.Kelm").arg(minute);
        ASSERT_TRUE(log.Add(record));
    }
    const struct
    {
        const char *prefix;
        QStringList serials;
    } cases[] = {
        {"", {"21", "", "999", "1234567", "123", "12", "1"}},
        {"1", {"1234567", "123", "12", "1"}},
        {"12", {"1234567", "123", "12"}},
        {"2", {"21"}},
        {"0", {}},
        {"x", {}},
    };
    // Browse hands the open database to the callback; model.clear() drops the model's query before
    // the callback returns.
    ASSERT_TRUE(log.Browse([&](QSqlDatabase &db) {
        ServiceLogModel model;
        for (const auto &c : cases) {
            EXPECT_TRUE(model.Show(db, QLatin1String(c.prefix))) << qPrintable(model.lastError().text());
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown << model.data(model.index(row, ServiceLogModel::Serial)).toString();
            EXPECT_EQ(shown, c.serials) << c.prefix;
        }
        EXPECT_TRUE(model.Show(db, QString()));
        // Row 0 is the newest record, minute 7, whose backup path is /b/7.Kelm.
        EXPECT_EQ(model.BackupPath(0), QStringLiteral("/b/7.Kelm"));
        EXPECT_EQ(model.data(model.index(0, ServiceLogModel::Command)).toString(), ServiceLog::CommandText(QStringLiteral("read")));
        model.clear();
        return true;
    }));
}

} // namespace

namespace {

TEST_F(ServiceLogTest, AFilterMatchingManyRecordsShowsTheNewestFirstAsAFewDo)
{
    ASSERT_TRUE(log.Add(Record("read", 7, 0)));
    {
        // Inserts 3000 rows straight into service_records in one transaction, bypassing
        // ServiceLog, so the filters face a large table.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(LogPath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO service_records (time_utc, time_local, command, result,"
                                                 " serial_number) VALUES (?, ?, 'read', 0, ?)")));
        // Units 5000..5099 five times as often as units 6000..6099, one record a minute.
        for (int i = 0; i < 3000; ++i) {
            const QString time = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60 * i).toString(Qt::ISODate);
            query.addBindValue(time);
            query.addBindValue(time);
            // i % 6 is non-zero five times in six, so 2500 rows get serials from 5000..5099 and
            // 500 rows get serials from 6000..6099, spread by i % 100.
            query.addBindValue((i % 6 ? 5000 : 6000) + i % 100);
            ASSERT_TRUE(query.exec());
        }
        ASSERT_TRUE(query.exec(QStringLiteral("COMMIT")));
        db.close();
    }
    // Called after the block has closed and dropped the handle, so no handle is left using the
    // connection.
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));

    ASSERT_TRUE(log.Browse([&](QSqlDatabase &db) {
        ServiceLogModel model;
        // 2500 records start with "5" and "50", more than are sorted: the
        // time index is walked for them; "500" and "6" match few.
        for (const char *prefix : {"5", "50", "6", "", "500"}) {
            EXPECT_TRUE(model.Show(db, QLatin1String(prefix)));
            // Times are ISO text, so string order is time order; starting above every time, each
            // row must be strictly older than the one above it.
            QString previous = QStringLiteral("9999");
            for (int row = 0; row < model.rowCount(); ++row) {
                EXPECT_TRUE(model.data(model.index(row, ServiceLogModel::Serial)).toString().startsWith(QLatin1String(prefix)));
                const QString time = model.QSqlQueryModel::data(model.index(row, ServiceLogModel::Time)).toString();
                EXPECT_LT(time, previous) << prefix << " row " << row;
                previous = time;
            }
            // Every prefix matches some rows, "500" included through serials 5000..5009.
            EXPECT_GT(model.rowCount(), 0) << prefix;
        }
        model.clear();
        return true;
    }));
}

} // namespace
