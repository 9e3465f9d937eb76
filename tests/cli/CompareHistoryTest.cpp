/*
 * Command-line tests of comparing a file with a unit, and of the service log, run against the
 * simulator. The diff tests check the exit status (1 when a write would change something, 0
 * otherwise), which fields are marked as not written, and which failure ends with which status and
 * message. The log tests check that each device command adds one record carrying the unit's
 * factory data, that concurrent or blocked processes lose no record, and that a damaged,
 * unwritable, misplaced or old-schema log does not stop the command.
 */
#include "CliTestSupport.h"
#include "KelmData.h"
#include "TestSupport.h"
#include "TextTable.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

// A kelm read started and left running, so that several meet the log at once.
std::unique_ptr<QProcess> StartRead(const QProcessEnvironment &environment, const QString &port)
{
    // Started but not waited for; the caller waits, so several run at once against the same log.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(TestSupport::BinPath(QStringLiteral("kelm")), {QStringLiteral("read"), QStringLiteral("--port"), port});
    return process;
}

QString NotWritten()
{
    // The marker after a diff line for a field a write would leave unchanged on the unit: two
    // spaces and message 11686 in brackets.
    return QStringLiteral("  [") + TextTable::Text(11686) + QLatin1Char(']');
}

class CompareHistory : public CliTest
{
protected:
    QString LogPath() const { return DataFolder() + QStringLiteral("/History.sqlite"); }

    QJsonArray History(const QStringList &extra = {})
    {
        // Expects status 0 and parses the array; output that does not parse gives an empty array.
        const KelmRun run = Kelm(QStringList{QStringLiteral("history"), QStringLiteral("--json")} + extra);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out.toUtf8()).array();
    }

    // The file the technician would write: the unit's configuration with one setting changed.
    QString ChangedFile(QByteArray &memory)
    {
        memory = UnitMemory();
        // 45 in the file against the unit's 30, resealed so the file's own CRC holds.
        SetByte(memory, Addr::InPassageDelay, 45);
        SealCrc(memory);
        return WriteFile(QStringLiteral("changed.Kelm"), memory);
    }
};

// ---- kelm diff FILE --unit ----

TEST_F(CompareHistory, DiffWithTheUnitListsWhatAWriteWouldChangeAndTouchesNothing)
{
    StartUnit(UnitMemory());
    QByteArray file;
    const QString changed = ChangedFile(file);
    const KelmRun run = Kelm(QStringList{QStringLiteral("diff"), changed, QStringLiteral("--unit")} + Port());
    // Status 1 means a write would change something; each line reads setting: file value -> unit
    // value, so 45 -> 30.
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Inpassagetid (s): 45 -> 30\n"));
    // Nothing written, no backup; the file stays as it was.
    EXPECT_EQ(MemoryOut(), startMemory);
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_EQ(TestSupport::ReadAll(changed), file);
}

TEST_F(CompareHistory, DiffWithTheUnitOfTheUnitsOwnImageFindsNothing)
{
    StartUnit(UnitMemory());
    const QString same = WriteFile(QStringLiteral("same.Kelm"), UnitMemory());
    const KelmRun run = Kelm(QStringList{QStringLiteral("diff"), same, QStringLiteral("--unit")} + Port());
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    // With nothing to list, stdout stays empty and message 11687 goes to stderr.
    EXPECT_TRUE(run.err.contains(TextTable::Text(11687))) << run.err.toStdString();
}

TEST_F(CompareHistory, DiffWithTheUnitMarksWhatAWriteDoesNotWriteAndLeavesOutClockAndSummerTime)
{
    QByteArray unit = UnitMemory();
    SetByte(unit, Addr::ProgramVersionMinor, 7); // 2.7: byte 0 is not written either
    SealCrc(unit);
    StartUnit(unit);
    QByteArray file = ShippedDefault(); // other radio codes, serial number, production date
    SetByte(file, Addr::ProgramVersionMinor, 7);
    // Equipment type, clock hour and summer-time fields are set in the file so the test can tell
    // which of them are listed and which are left out.
    SetByte(file, Addr::EquipmentType, 9);
    SetByte(file, Addr::ClockHour, 11);
    SetByte(file, Addr::DstAdjustMinutes, 30);
    SetWord(file, Addr::DstStartDays + 4, 100);
    const KelmRun run = Kelm(QStringList{QStringLiteral("diff"), WriteFile(QStringLiteral("f.Kelm"), file),
                                         QStringLiteral("--unit")}
                             + Port());
    // Listed, but a write would change none of them: the status says so.
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Equipment type 9 in the file against 0 in the unit, the radio code empty on the file's side,
    // and the serial, each with the marker.
    EXPECT_TRUE(lines.contains(TextTable::Text(11204) + QStringLiteral(": 9 -> 0") + NotWritten())) << run.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Larm när dörr stängs : Radiokod:  -> 1A2B") + NotWritten()))
        << run.out.toStdString();
    EXPECT_TRUE(lines.contains(TextTable::Text(11223) + QStringLiteral(": 100001 -> 654321") + NotWritten()));
    // Every line carries the marker, not just the three checked, which is why the status is 0.
    for (const QString &line : lines)
        EXPECT_TRUE(line.endsWith(NotWritten())) << line.toStdString();
    EXPECT_FALSE(run.out.contains(TextTable::Text(11216))) << "the clock is left out";
    EXPECT_FALSE(run.out.contains(QStringLiteral("Sommartid")));
}

// Right after a write the comparison finds only what the write leaves as
// the unit has it (the unit's own radio codes, serial number...): nothing a
// write would change, so status 0; one changed setting makes it 1 again.
TEST_F(CompareHistory, DiffWithTheUnitRightAfterAWriteAnswersNothingToWrite)
{
    StartUnit(UnitMemory());
    // The file is the shipped default rather than the unit's image, so after the write the unit's
    // radio codes and serial still differ from the file.
    QByteArray file = ShippedDefault();
    SetByte(file, Addr::InPassageDelay, 45);
    SealCrc(file);
    const QString path = WriteFile(QStringLiteral("w.Kelm"), file);
    // --no-backup: the write makes no backup file.
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("write"), path, QStringLiteral("--no-backup")} + Port()).status, 0);
    const KelmRun after = Kelm(QStringList{QStringLiteral("diff"), path, QStringLiteral("--unit")} + Port());
    EXPECT_EQ(after.status, 0) << after.out.toStdString() << after.err.toStdString();
    EXPECT_FALSE(after.out.isEmpty()) << "the fields a write leaves are still listed";
    for (const QString &line : after.out.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.endsWith(NotWritten())) << line.toStdString();

    // The unit now holds 45, so 46 in the file is a change a write would make: status 1.
    SetByte(file, Addr::InPassageDelay, 46);
    const KelmRun changed = Kelm(QStringList{QStringLiteral("diff"), WriteFile(QStringLiteral("w2.Kelm"), file),
                                             QStringLiteral("--unit")}
                                 + Port());
    EXPECT_EQ(changed.status, 1) << changed.out.toStdString();
}

TEST_F(CompareHistory, DiffWithTheUnitEndsWithTheDeviceStatusOfEachFailure)
{
    struct Case
    {
        const char *what;
        QStringList simArguments; // empty: no QEV at all
        int status;
        int message;
    };
    // Each case pairs simulator arguments with the exit status and message number the diff must
    // end with.
    const Case cases[] = {
        {"no QEV", {}, 5, 11409},
        {"no unit behind the QEV", {QStringLiteral("--no-unit")}, 7, 11408},
        {"factory area unanswered", {QStringLiteral("--fault"), QStringLiteral("silent:240")}, 7, 11408},
        {"whole read fails", {QStringLiteral("--fault"), QStringLiteral("silent:96")}, 7, 11306},
        {"not a KELM", {QStringLiteral("--product-type"), QStringLiteral("6")}, 8, 11431},
    };
    const QString file = WriteFile(QStringLiteral("same.Kelm"), UnitMemory());
    const QString image = WriteFile(QStringLiteral("unit.bin"), UnitMemory());
    for (const Case &c : cases) {
        // A fresh simulator for each case, stopped by SimProcess's destructor at the end of the
        // iteration.
        SimProcess unit;
        // By default the port is a path that does not exist, used as it is for the no-QEV case.
        QStringList port = {QStringLiteral("--port"), home.filePath(QStringLiteral("no-such-port"))};
        if (!c.simArguments.isEmpty()) {
            ASSERT_TRUE(unit.Start(QStringList{QStringLiteral("--image"), image} + c.simArguments)) << c.what;
            port = {QStringLiteral("--port"), unit.Port()};
        }
        const KelmRun run = Kelm(QStringList{QStringLiteral("diff"), file, QStringLiteral("--unit")} + port);
        EXPECT_EQ(run.status, c.status) << c.what << run.err.toStdString();
        // No comparison lines may reach stdout on any failure.
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
        EXPECT_TRUE(run.err.contains(Marked(TextTable::Text(c.message)))) << c.what << run.err.toStdString();
    }
}

TEST_F(CompareHistory, DiffWithAUnitWhoseCrcIsWrongReportsItAndStillCompares)
{
    QByteArray unit = UnitMemory();
    // The stored CRC is raised by one (255 wraps to 0 through the char cast), so it no longer
    // matches the image.
    SetByte(unit, Addr::Crc, quint8(unit[Addr::Crc]) + 1);
    StartUnit(unit);
    QByteArray file;
    const KelmRun run = Kelm(QStringList{QStringLiteral("diff"), ChangedFile(file), QStringLiteral("--unit")} + Port());
    // The bad CRC is reported on stderr, yet the comparison still runs and prints the difference.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(Marked(TextTable::Text(11434)))) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Inpassagetid (s): 45 -> 30\n"));
}

TEST_F(CompareHistory, DiffWithTheUnitRefusesAFileAWriteWouldRefuse)
{
    StartUnit(UnitMemory());
    QByteArray file = UnitMemory();
    // 250 for OutPassageDelay is refused, giving status 4 and message 11419, which names the field
    // and the value.
    SetByte(file, Addr::OutPassageDelay, 250);
    const KelmRun run = Kelm(QStringList{QStringLiteral("diff"), WriteFile(QStringLiteral("bad.Kelm"), file),
                                         QStringLiteral("--unit")}
                             + Port());
    EXPECT_EQ(run.status, 4);
    EXPECT_TRUE(run.err.contains(Marked(TextTable::Format(11419, {TextTable::Text(11123), QStringLiteral("250")}))));
    EXPECT_TRUE(History().isEmpty()) << "the unit was never asked";
}

TEST_F(CompareHistory, DiffTakesTwoFilesOrOneWithUnit)
{
    const QString file = WriteFile(QStringLiteral("a.Kelm"), UnitMemory());
    // A single file, or two files with --unit, is a usage error, status 2; two identical files
    // compare equal, status 0.
    EXPECT_EQ(Kelm({QStringLiteral("diff"), file}).status, 2);
    EXPECT_EQ(Kelm({QStringLiteral("diff"), file, file, QStringLiteral("--unit")}).status, 2);
    EXPECT_EQ(Kelm({QStringLiteral("diff"), file, file}).status, 0);
}

// ---- the service log ----

TEST_F(CompareHistory, EveryDeviceCommandAddsItsRecord)
{
    QByteArray unit = UnitMemory();
    // Kept so the records' crcBefore can be checked against the unit's original CRC.
    StartUnit(unit);
    QByteArray file;
    const QString changed = ChangedFile(file);
    const QString saved = home.filePath(QStringLiteral("read.Kelm"));

    // Five device commands in order: read, diff, write, codes and restore.
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("read"), QStringLiteral("-o"), saved} + Port()).status, 0);
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("diff"), changed, QStringLiteral("--unit")} + Port()).status, 1);
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("write"), changed} + Port()).status, 0);
    const QByteArray afterWrite = MemoryOut();
    ASSERT_EQ(Backups().size(), 1);
    // The write makes the only backup so far; its path is kept to tell it from the one codes makes
    // next.
    const QString writeBackup = Backups()[0];
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("codes"), QStringLiteral("--set"), QStringLiteral("1111"),
                               QStringLiteral("2222"), QStringLiteral("3333"), QStringLiteral("4444"),
                               QStringLiteral("5555")}
                   + Port())
                  .status,
              0);
    QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 2);
    // Removing the write's backup leaves only the one made by codes.
    backups.removeOne(writeBackup);
    const QString codesBackup = backups[0];
    // The write's backup holds the unit's memory from before the write, so restoring it sends that
    // image back.
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("restore"), writeBackup} + Port()).status, 0);

    const QJsonArray records = History();
    // One record per device command; diff is logged as "compare".
    ASSERT_EQ(records.size(), 5);
    // Newest first.
    QStringList commands;
    for (const QJsonValue &record : records)
        commands << record.toObject().value(QStringLiteral("command")).toString();
    EXPECT_EQ(commands, (QStringList{QStringLiteral("restore"), QStringLiteral("codes"), QStringLiteral("write"),
                                     QStringLiteral("compare"), QStringLiteral("read")}));
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const std::string what = record.value(QStringLiteral("command")).toString().toStdString();
        EXPECT_EQ(record.value(QStringLiteral("result")).toInt(), 0) << what;
        EXPECT_EQ(record.value(QStringLiteral("serialNumber")).toInt(), 654321) << what;
        EXPECT_EQ(record.value(QStringLiteral("programVersion")).toString(), QStringLiteral("02.08-00")) << what;
        EXPECT_EQ(record.value(QStringLiteral("productionDate")).toString(), QStringLiteral("2025-05-14")) << what;
        EXPECT_FALSE(record.value(QStringLiteral("crcBefore")).isNull()) << what;
        EXPECT_FALSE(record.value(QStringLiteral("crcAfter")).isNull()) << what;
        EXPECT_TRUE(QDateTime::fromString(record.value(QStringLiteral("timeUtc")).toString(), Qt::ISODate).isValid());
        EXPECT_TRUE(QDateTime::fromString(record.value(QStringLiteral("timeLocal")).toString(), Qt::ISODate).isValid());
    }
    const QJsonObject restore = records[0].toObject();
    const QJsonObject codes = records[1].toObject();
    const QJsonObject write = records[2].toObject();
    const QJsonObject compare = records[3].toObject();
    const QJsonObject read = records[4].toObject();
    EXPECT_EQ(read.value(QStringLiteral("configFile")).toString(), saved);
    // read and write start from the unit's original CRC; codes starts from the CRC the write left.
    EXPECT_EQ(read.value(QStringLiteral("crcBefore")).toInt(), quint8(unit[Addr::Crc]));
    EXPECT_TRUE(read.value(QStringLiteral("imageWritten")).isNull());
    EXPECT_EQ(compare.value(QStringLiteral("configFile")).toString(), changed);
    EXPECT_EQ(write.value(QStringLiteral("configFile")).toString(), changed);
    EXPECT_EQ(write.value(QStringLiteral("backupPath")).toString(), writeBackup);
    EXPECT_EQ(write.value(QStringLiteral("crcBefore")).toInt(), quint8(unit[Addr::Crc]));
    EXPECT_EQ(write.value(QStringLiteral("crcAfter")).toInt(), quint8(afterWrite[Addr::Crc]));
    // imageWritten is hex text; decoded, it must equal the simulator's whole memory after the
    // write.
    EXPECT_EQ(QByteArray::fromHex(write.value(QStringLiteral("imageWritten")).toString().toLatin1()), afterWrite);
    EXPECT_EQ(codes.value(QStringLiteral("backupPath")).toString(), codesBackup);
    EXPECT_EQ(codes.value(QStringLiteral("crcBefore")).toInt(), quint8(afterWrite[Addr::Crc]));
    EXPECT_EQ(restore.value(QStringLiteral("configFile")).toString(), writeBackup);
    // For the restore, the first 14 bytes of the image written must equal the original unit
    // memory's.
    EXPECT_EQ(QByteArray::fromHex(restore.value(QStringLiteral("imageWritten")).toString().toLatin1()).left(14),
              unit.left(14));
    EXPECT_EQ(restore.value(QStringLiteral("crcAfter")).toInt(), quint8(MemoryOut()[Addr::Crc]));

    // One line each as text, newest first.
    const KelmRun text = Kelm({QStringLiteral("history")});
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    // The text lines are tab-separated; fields 1 to 3 are the command, result and serial.
    EXPECT_EQ(lines[0].section(u'\t', 1, 3), QStringLiteral("restore\t0\t654321"));
}

// A write and a restore take only the factory area from the unit: their
// records name the unit they wrote, not the unit the file came from.
TEST_F(CompareHistory, AWriteIsLoggedWithTheUnitsFactoryAreaNotTheFiles)
{
    StartUnit(UnitMemory());
    // Another unit's file: serial 0x0186A1 = 100001, program version 2.7 and another production
    // year.
    QByteArray other = UnitMemory();
    SetByte(other, Addr::InPassageDelay, 45);
    SetByte(other, Addr::SerialNumber, 0x01);
    SetWord(other, Addr::SerialNumber + 1, 0x86A1);
    SetByte(other, Addr::ProgramVersionMinor, 7);
    SetByte(other, Addr::ProductionYear, 0x23);
    SealCrc(other);
    const QString file = WriteFile(QStringLiteral("other-unit.Kelm"), other);
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("write"), file} + Port()).status, 0);
    // The file is another unit's; restore writes it only when told so.
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("restore"), file, QStringLiteral("--other-unit")} + Port()).status, 0);
    // From FactoryAreaFirst on, the unit keeps its own bytes through both the write and the
    // restore.
    EXPECT_EQ(MemoryOut().mid(Addr::FactoryAreaFirst), UnitMemory().mid(Addr::FactoryAreaFirst));

    const QJsonArray records = History();
    ASSERT_EQ(records.size(), 2);
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const std::string what = record.value(QStringLiteral("command")).toString().toStdString();
        EXPECT_EQ(record.value(QStringLiteral("result")).toInt(), 0) << what;
        // Both records carry the unit's serial 654321, version and date, not the file's.
        EXPECT_EQ(record.value(QStringLiteral("serialNumber")).toInt(), 654321) << what;
        EXPECT_EQ(record.value(QStringLiteral("programVersion")).toString().toStdString(), "02.08-00") << what;
        EXPECT_EQ(record.value(QStringLiteral("productionDate")).toString().toStdString(), "2025-05-14") << what;
    }
}

TEST_F(CompareHistory, AFailedCommandIsLoggedWithItsTextNumberAndTheHistoryFiltersBySerial)
{
    StartUnit(UnitMemory());
    ASSERT_EQ(Kelm(QStringList{QStringLiteral("read")} + Port()).status, 0);
    // A missing port fails with status 5, and the attempt is still logged.
    ASSERT_EQ(Kelm({QStringLiteral("read"), QStringLiteral("--port"), home.filePath(QStringLiteral("none"))}).status, 5);

    const QJsonArray all = History();
    ASSERT_EQ(all.size(), 2);
    const QJsonObject failed = all[0].toObject();
    // The failed record stores message number 11409 as its result and no serial.
    EXPECT_EQ(failed.value(QStringLiteral("result")).toInt(), 11409);
    EXPECT_TRUE(failed.value(QStringLiteral("serialNumber")).isNull());

    EXPECT_EQ(History({QStringLiteral("--serial"), QStringLiteral("654321")}).size(), 1);
    // 654321 contains the digit 1, yet --serial 1 finds nothing: the filter compares the whole
    // number.
    EXPECT_EQ(History({QStringLiteral("--serial"), QStringLiteral("1")}).size(), 0);
    // A serial that is not a number is a usage error, status 2.
    EXPECT_EQ(Kelm({QStringLiteral("history"), QStringLiteral("--serial"), QStringLiteral("abc")}).status, 2);
}

TEST_F(CompareHistory, TenProcessesLoggingAtOnceLoseNoRecord)
{
    constexpr int Count = 10;
    const QProcessEnvironment environment = Environment();
    // The data folder exists before they start, as after any earlier run.
    ASSERT_EQ(Kelm({QStringLiteral("history")}).status, 0);
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < Count; ++i) {
        // Each process gets its own missing port, so all ten fail with status 5 and each one logs
        // a record.
        processes.push_back(StartRead(environment, home.filePath(QStringLiteral("none%1").arg(i))));
    }
    for (auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 5);
        const QByteArray err = process->readAllStandardError();
        // The first 20 characters of message 11698, the warning the directory and read-only tests
        // below expect, must appear in no process's output.
        EXPECT_FALSE(err.contains(TextTable::Text(11698).left(20).toUtf8())) << err.toStdString();
    }
    EXPECT_EQ(History().size(), Count);
}

TEST_F(CompareHistory, TwoProcessesMeetingALockedLogKeepTheirRecordsForTheNextCommand)
{
    // This first failed read creates the log with one record.
    ASSERT_EQ(Kelm({QStringLiteral("read"), QStringLiteral("--port"), home.filePath(QStringLiteral("none"))}).status, 5);
    const QProcessEnvironment environment = Environment();
    const QString pending = QDir::toNativeSeparators(LogPath() + QStringLiteral(".pending"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(LogPath());
        ASSERT_TRUE(other.open());
        // An exclusive transaction on this test's connection keeps both processes from writing to
        // the log.
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < 2; ++i) {
            processes.push_back(StartRead(environment, home.filePath(QStringLiteral("none%1").arg(i))));
        }
        for (auto &process : processes) {
            ASSERT_TRUE(process->waitForFinished(60000));
            EXPECT_EQ(process->exitCode(), 5);
            // Each one reports message 11720 with the path of the .pending file beside the log.
            EXPECT_TRUE(QString::fromUtf8(process->readAllStandardError()).contains(TextTable::Format(11720, {pending})));
        }
        // Both records wait in the pending file, one line each.
        EXPECT_EQ(TestSupport::ReadAll(pending).count('\n'), 2);
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("COMMIT")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    const QJsonArray records = History();
    // Once the lock is released, the next command takes in both pending records and removes the
    // file: 1 + 2 = 3 records.
    EXPECT_EQ(records.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(pending));
}

TEST_F(CompareHistory, AGarbageLogIsMovedAsideOnceAndANewOneStarted)
{
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    const QByteArray garbage(4096, 'x');
    // 4096 bytes of 'x' are no SQLite database.
    ASSERT_TRUE(TestSupport::WriteAll(LogPath(), garbage));
    StartUnit(UnitMemory());

    const KelmRun first = Kelm(QStringList{QStringLiteral("read")} + Port());
    EXPECT_EQ(first.status, 0);
    // The garbage is moved aside, unchanged, under one damaged-* name.
    const QStringList aside = QDir(DataFolder()).entryList({QStringLiteral("History.sqlite.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(TestSupport::ReadAll(DataFolder() + QLatin1Char('/') + aside[0]), garbage);
    EXPECT_EQ(first.err.count(QStringLiteral("History.sqlite")), 2) << first.err.toStdString();

    const KelmRun second = Kelm(QStringList{QStringLiteral("read")} + Port());
    // The new log works, so the second run says nothing about it.
    EXPECT_FALSE(second.err.contains(QStringLiteral("History.sqlite"))) << second.err.toStdString();
    // Only the two reads are in the new log.
    EXPECT_EQ(History().size(), 2);
}

TEST_F(CompareHistory, ALogThatIsADirectoryDoesNotStopTheCommand)
{
    // A directory stands where the log file belongs.
    ASSERT_TRUE(QDir().mkpath(LogPath()));
    StartUnit(UnitMemory());
    const KelmRun run = Kelm(QStringList{QStringLiteral("read")} + Port());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Inpassagetid (s): 30")));
    // The command succeeds and only warns: message 11698 is formatted with an empty argument and
    // trimmed, so only its fixed text is compared.
    EXPECT_TRUE(run.err.contains(TextTable::Format(11698, {QString()}).trimmed())) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(LogPath()).isDir()) << "a directory is no damaged database: it stays";
    const KelmRun history = Kelm({QStringLiteral("history")});
    // history needs the log itself, so it fails with status 3 and message 11722, which wraps 11729
    // with the path.
    EXPECT_EQ(history.status, 3);
    EXPECT_TRUE(history.err.contains(
        TextTable::Format(11722, {TextTable::Format(11729, {QDir::toNativeSeparators(LogPath())})})))
        << history.err.toStdString();
}

// A log the user may not write: kelm runs as an unprivileged user when the
// suite runs as root, who could write any file.
TEST_F(CompareHistory, AReadOnlyLogDoesNotStopTheCommand)
{
    // A failed read creates the log file, which is then made read-only.
    ASSERT_EQ(Kelm({QStringLiteral("read"), QStringLiteral("--port"), home.filePath(QStringLiteral("none"))}).status, 5);
    ASSERT_TRUE(QFileInfo(LogPath()).isFile());
    const QByteArray before = TestSupport::ReadAll(LogPath());
    // Read permission only, for owner, group and others.
    ASSERT_TRUE(QFile::setPermissions(LogPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QString program = TestSupport::BinPath(QStringLiteral("kelm"));
    QStringList arguments = {QStringLiteral("read"), QStringLiteral("--port"), home.filePath(QStringLiteral("none"))};
    if (Unprivileged::NeedsOtherUser()) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "setpriv is needed to run kelm as an unprivileged user";
        // The folders become the user's own; the log stays root's and read-only.
        for (const QString &path : {home.path(), home.filePath(QStringLiteral("data")),
                                    home.filePath(QStringLiteral("data/VORN")), DataFolder()}) {
            // As a Qt permission mask, 0x7777 is read, write and execute for owner, user, group
            // and others.
            QFile::setPermissions(path, QFile::Permissions(0x7777));
            // The folders go to nobody so the unprivileged process can create files in them; the
            // log stays root's.
            ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), path}), 0);
        }
        for (const QString &name : QDir(DataFolder()).entryList(QDir::Files)) {
            if (name != QLatin1String("History.sqlite"))
                QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), DataFolder() + QLatin1Char('/') + name});
        }
        // setpriv runs kelm with the real and effective ids of nobody:nogroup and no supplementary
        // groups.
        arguments = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups"), program}
            + arguments;
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    }
    const KelmRun run = Run(program, arguments, home.path());
    EXPECT_EQ(run.status, 5) << run.err.toStdString();
    // Only the first line of message 11409 is compared.
    EXPECT_TRUE(run.err.contains(TextTable::Text(11409).section(u'\n', 0, 0)));
    EXPECT_TRUE(run.err.contains(TextTable::Format(11698, {QString()}).trimmed())) << run.err.toStdString();
    // The read-only log is left byte for byte as it was.
    EXPECT_EQ(TestSupport::ReadAll(LogPath()), before);
}

// ---- the schema ----

TEST_F(CompareHistory, ALogOfTheFirstSchemaVersionIsUpgradedWithItsRecords)
{
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(LogPath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // The table as the first schema version had it, then one record and user_version 1.
        ASSERT_TRUE(query.exec(QStringLiteral(
            "CREATE TABLE service_records (id INTEGER PRIMARY KEY AUTOINCREMENT, time_utc TEXT NOT NULL,"
            " time_local TEXT NOT NULL, command TEXT NOT NULL, result INTEGER NOT NULL, serial_number INTEGER,"
            " program_version TEXT, production_date TEXT, crc_before INTEGER, crc_after INTEGER, config_file TEXT,"
            " backup_path TEXT, image_written BLOB)")));
        ASSERT_TRUE(query.exec(QStringLiteral(
            "INSERT INTO service_records (time_utc, time_local, command, result, serial_number)"
            " VALUES ('2025-01-02T03:04:05Z', '2025-01-02T04:04:05+01:00', 'read', 0, 42)")));
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version = 1")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    // The failed read opens the old log, which upgrades it, and adds the second record.
    ASSERT_EQ(Kelm({QStringLiteral("read"), QStringLiteral("--port"), home.filePath(QStringLiteral("none"))}).status, 5);
    const QJsonArray records = History();
    ASSERT_EQ(records.size(), 2);
    // The old record, now second, keeps its serial and local time.
    EXPECT_EQ(records[1].toObject().value(QStringLiteral("serialNumber")).toInt(), 42);
    EXPECT_EQ(records[1].toObject().value(QStringLiteral("timeLocal")).toString(), QStringLiteral("2025-01-02T04:04:05+01:00"));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(LogPath());
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
    // After the upgrade: user_version 3, write-ahead journal mode and both indexes.
    EXPECT_EQ(query.value(0).toInt(), 3);
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("wal"));
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'"
                                          " AND name IN ('service_records_serial', 'service_records_time')"))
                && query.next());
    EXPECT_EQ(query.value(0).toInt(), 2);
    // finish releases the statement, so no query is active when the connection closes.
    query.finish();
    db.close();
}

} // namespace
