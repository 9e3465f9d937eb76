// The History dialog over a service log of 100,000 records: the time it takes
// to open, the time one keystroke in the serial filter takes, and how much the
// process grows meanwhile. Prints figures and the goals beside them.

#include "HistoryDialog.h"
#include "ServiceLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The bulk insert adds RecordCount rows after the one record written through Add, so the dialog
// sees RecordCount + 1, as the first printed line says.
constexpr int RecordCount = 100000;
// Serials come from UnitCount distinct values, so each one recurs about RecordCount / UnitCount =
// 20 times and a typed prefix matches many rows.
constexpr int UnitCount = 5000;

// Resident size of this process in MB.
double ResidentMb()
{
    // Reads the Linux proc status file; where it cannot be opened the function returns 0, so the
    // growth figure comes out as 0 and is reported met.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // VmRSS is given in kilobytes, e.g. "VmRSS:   51200 kB": the text after the six-character
        // tag is trimmed, its first word taken, and 51200 / 1024 = 50 MB returned.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// A log as years of service leave it: UnitCount units, each record with the
// image a write sent.
bool FillLog(ServiceLog &log)
{
    // One record is written through ServiceLog::Add before a direct connection opens log.Path();
    // if Add fails, the fill ends with false.
    ServiceRecord first;
    first.time = QDateTime::currentDateTimeUtc();
    first.command = QStringLiteral("read");
    if (!log.Add(first))
        return false;
    // A connection under its own name, "fill", so it can be removed at the end once nothing refers
    // to it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(log.Path());
    if (!db.open())
        return false;
    {
        QSqlQuery query(db);
        // All 100,000 inserts run in one transaction; outside a transaction SQLite commits each
        // statement on its own.
        query.exec(QStringLiteral("BEGIN"));
        query.prepare(QStringLiteral(
            "INSERT INTO service_records (time_utc, time_local, command, result, serial_number, program_version,"
            " production_date, crc_before, crc_after, config_file, backup_path, image_written)"
            " VALUES (?, ?, ?, 0, ?, '02.08-00', '2024-05-14', ?, ?, ?, ?, ?)"));
        // A fixed seed of 21 makes every run build the same log, so figures from separate runs can
        // be compared.
        QRandomGenerator random(21);
        const QDateTime start(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC);
        const char *const commands[] = {"read", "write", "compare", "codes", "restore"};
        for (int i = 0; i < RecordCount; ++i) {
            // Records are 900 s (15 minutes) apart, so 100,000 of them span about 1042 days from
            // the start date.
            const QDateTime time = start.addSecs(qint64(i) * 900);
            // Serials are 100000 + k * 3001 for k in [0, UnitCount); e.g. k = 1234 gives 3803234,
            // the serial the filter types in main.
            const qint64 serial = 100000 + qint64(random.bounded(UnitCount)) * 3001;
            const QString command = QLatin1String(commands[random.bounded(5)]);
            query.addBindValue(time.toString(Qt::ISODate));
            // The local time is the same instant shown at a fixed offset of +1 hour.
            query.addBindValue(time.toOffsetFromUtc(3600).toString(Qt::ISODate));
            query.addBindValue(command);
            query.addBindValue(serial);
            query.addBindValue(random.bounded(256));
            query.addBindValue(random.bounded(256));
            query.addBindValue(QStringLiteral("/home/tech/Documents/VORN/KELM config/Dörr %1.Kelm").arg(serial));
            query.addBindValue(QStringLiteral("/home/tech/.local/share/VORN/KELM Programmer (SE)/Backups/KELM-%1-%2.Kelm")
                                   .arg(serial)
                                   .arg(time.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
            // Every record draws 256 random bytes, but only "write" records store them; the others
            // bind a null.
            QByteArray image(256, '\0');
            for (char &byte : image)
                byte = char(random.bounded(256));
            query.addBindValue(command == QLatin1String("write") ? QVariant(image) : QVariant());
            // A failed insert prints the SQL error and makes the fill return false.
            if (!query.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
                return false;
            }
        }
        query.exec(QStringLiteral("COMMIT"));
    }
    // The query has gone out of scope before closing, and db is reset so that no handle refers to
    // "fill" when removeDatabase runs.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return true;
}

void Report(const char *what, double value, const char *unit, double goal)
{
    // A figure meets its goal when it is at most the goal; e.g. 120.0 ms against a goal of 100
    // prints MISSED.
    std::printf("%-34s %8.1f %s   (goal <= %.0f %s: %s)\n", what, value, unit, goal, unit,
                value <= goal ? "met" : "MISSED");
}

}

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is already set, so the benchmark needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    ServiceLog log(folder.path());
    // The ServiceLog is built on the folder path before validity is checked; FillLog runs only
    // when the folder exists.
    if (!folder.isValid() || !FillLog(log)) {
        std::fprintf(stderr, "could not make the log\n");
        return 1;
    }
    std::printf("History of %d records, log file %.1f MB\n", RecordCount + 1,
                double(QFile(log.Path()).size()) / (1024.0 * 1024.0));

    TfrmHistory form;
    // The baseline is taken after the log is filled but before the dialog opens; residentMost
    // keeps the peak seen after that.
    const double residentBefore = ResidentMb();
    double openMs = 0;
    double worstKeyMs = 0;
    double residentMost = residentBefore;
    QElapsedTimer timer;
    timer.start();
    // A zero-delay timer fires only once an event loop runs, here inside form.Ask below, so openMs
    // covers Browse and Ask up to that point; form.reject() at the end lets Ask return.
    QTimer::singleShot(0, &form, [&] {
        openMs = double(timer.nsecsElapsed()) / 1e6;
        auto *filter = form.findChild<QLineEdit *>(QStringLiteral("edtSerialFilter"));
        auto *table = form.findChild<QTableView *>(QStringLiteral("tblHistory"));
        // Typed one key at a time, then taken back: every prefix of a serial
        // number, the widest first.
        const QString serial = QString::number(100000 + 1234 * 3001);
        QStringList typed;
        for (int length = 1; length <= serial.size(); ++length)
            typed << serial.left(length);
        for (int length = serial.size() - 1; length >= 0; --length)
            typed << serial.left(length);
        for (const QString &text : typed) {
            QElapsedTimer key;
            key.start();
            // The timing covers setText, a forced repaint and the events those queued, so the
            // view's update to the new filter falls inside the figure.
            filter->setText(text);
            table->repaint();
            QCoreApplication::processEvents();
            const double ms = double(key.nsecsElapsed()) / 1e6;
            // rowCount is printed as rows fetched, which the scrolling below is expected to raise.
            std::printf("  filter \"%s\": %.1f ms, %d rows fetched\n", qPrintable(text), ms, table->model()->rowCount());
            worstKeyMs = std::max(worstKeyMs, ms);
            residentMost = std::max(residentMost, ResidentMb());
        }
        // Scrolled through the first thousands of rows.
        for (int page = 0; page < 40; ++page) {
            table->scrollToBottom();
            QCoreApplication::processEvents();
        }
        std::printf("  after scrolling: %d rows fetched\n", table->model()->rowCount());
        residentMost = std::max(residentMost, ResidentMb());
        form.reject();
    });
    QString backup;
    // Browse hands the lambda the database; when Ask returns false, its error goes to log.Failed,
    // and if Browse reports false the benchmark prints LastError and exits with 1.
    const bool shown = log.Browse([&](QSqlDatabase &db) {
        QSqlError error;
        return form.Ask(db, backup, error) || log.Failed(error);
    });
    if (!shown) {
        std::fprintf(stderr, "%s\n", qPrintable(log.LastError()));
        return 1;
    }
    // Goals are 500 ms to open, 100 ms for the slowest keystroke and 30 MB of growth.
    Report("open, until the dialog shows", openMs, "ms", 500);
    Report("one filter keystroke, slowest", worstKeyMs, "ms", 100);
    Report("process growth", residentMost - residentBefore, "MB", 30);
    return 0;
}
