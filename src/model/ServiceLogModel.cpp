/*
 * Shows the service log's records in a query model, optionally filtered by the start of a serial
 * number. Show turns the prefix into serial ranges, counts the matches to choose between the
 * serial index and the time index, then runs the sorted query and hands it to the model. data
 * formats times, commands, results and CRC bytes for display, and headerData names the columns
 * from TextTable.
 */
#include "ServiceLogModel.h"

#include "ServiceLog.h"
#include "TextTable.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
// The serial number is three bytes.
constexpr qint64 LargestSerial = 0xFFFFFF;

// Above this many matches a filter walks the time index instead of sorting.
constexpr qint64 ManyMatches = 2000;

// The condition on the serial number for ranges; nothing matches no range.
QString Where(const std::vector<std::pair<qint64, qint64>> &ranges, bool timeIndex)
{
    // SQL "0" is false, so a prefix such as "abc" that yields no range shows no rows.
    if (ranges.empty())
        return QStringLiteral("0");
    QStringList terms;
    // The unary plus keeps SQLite from using an index on serial_number, so the planner walks the
    // time index instead.
    const QString term = timeIndex ? QStringLiteral("+serial_number BETWEEN ? AND ?")
                                   : QStringLiteral("serial_number BETWEEN ? AND ?");
    // One BETWEEN per range, in the same order in which Prepared binds each range's low and high.
    for (size_t i = 0; i < ranges.size(); ++i)
        terms << term;
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString CrcText(const QVariant &crc)
{
    // Two upper-case hex digits, so 10 shows as "0A"; a missing CRC shows as empty.
    return crc.isNull() ? QString() : QStringLiteral("%1").arg(crc.toInt(), 2, 16, QLatin1Char('0')).toUpper();
}
}

std::vector<std::pair<qint64, qint64>> ServiceLogModel::SerialRanges(const QString &prefix)
{
    std::vector<std::pair<qint64, qint64>> ranges;
    const QString largest = QString::number(LargestSerial);
    bool isNumber = false;
    const qint64 value = prefix.toLongLong(&isNumber);
    // The prefix must be ASCII digits and no longer than "16777215"; the digit check also turns
    // away forms toLongLong would take, such as "+5".
    if (prefix.isEmpty() || !isNumber || prefix.size() > largest.size()
        || !std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return ranges;
    // Only 0 itself is written with a leading zero.
    if (prefix.startsWith(QLatin1Char('0'))) {
        // "0" matches serial 0 alone, and a prefix like "07" matches nothing.
        if (prefix.size() == 1)
            ranges.emplace_back(0, 0);
        return ranges;
    }
    qint64 low = value;
    qint64 high = value;
    // Each extra digit adds a range ten times wider: prefix "2" gives 2, 20..29, up to
    // 2000000..2999999, and stops when 20000000 exceeds 16777215; "1677" ends with
    // 16770000..16777215, clipped.
    for (int digits = int(prefix.size()); digits <= largest.size() && low <= LargestSerial; ++digits) {
        ranges.emplace_back(low, std::min(high, LargestSerial));
        low *= 10;
        high = high * 10 + 9;
    }
    return ranges;
}

bool ServiceLogModel::Prepared(QSqlQuery &query, const QString &sql,
                               const std::vector<std::pair<qint64, qint64>> &ranges)
{
    // Binding after a failed prepare does no harm; any failure empties the model and leaves the
    // error in lastError.
    bool done = query.prepare(sql);
    for (const auto &[low, high] : ranges) {
        query.addBindValue(low);
        query.addBindValue(high);
    }
    done = done && query.exec();
    if (!done) {
        clear();
        setLastError(query.lastError());
    }
    return done;
}

bool ServiceLogModel::Run(const QSqlDatabase &db, const QString &sql,
                          const std::vector<std::pair<qint64, qint64>> &ranges, qint64 &value)
{
    QSqlQuery query(db);
    if (!Prepared(query, sql, ranges))
        return false;
    // count(*) always yields one row; 0 is a fallback.
    value = query.next() ? query.value(0).toLongLong() : 0;
    return true;
}

bool ServiceLogModel::Show(const QSqlDatabase &db, const QString &serialPrefix)
{
    // A closed database means nothing has been logged, shown as an empty table.
    if (!db.isOpen()) {
        clear();
        return true;
    }
    QString sql = QStringLiteral("SELECT time_utc, command, result, serial_number, program_version, production_date,"
                                 " crc_before, crc_after, config_file, backup_path FROM service_records");
    const auto ranges = SerialRanges(serialPrefix);
    if (!serialPrefix.isEmpty()) {
        // A few matches are found through the serial number index and sorted;
        // many are met soonest walking the time index from the newest, which
        // holds the serial number too ("+" keeps the serial index out).
        qint64 matches = 0;
        if (!Run(db, QStringLiteral("SELECT count(*) FROM service_records WHERE ") + Where(ranges, false), ranges,
                 matches))
            return false;
        // The count decides the plan: up to 2000 matches use the serial index and are sorted, more
        // walk the time index.
        sql += QStringLiteral(" WHERE ") + Where(ranges, matches > ManyMatches);
    }
    sql += QStringLiteral(" ORDER BY time_utc DESC, id DESC");
    QSqlQuery query(db);
    if (!Prepared(query, sql, ranges))
        return false;
    setQuery(std::move(query));
    // An error in the first fetch reaches the caller through lastError.
    return !lastError().isValid();
}

QString ServiceLogModel::BackupPath(int row) const
{
    // Reads the stored text through the base class, bypassing the display formatting.
    return QSqlQueryModel::data(index(row, Backup)).toString();
}

QVariant ServiceLogModel::data(const QModelIndex &item, int role) const
{
    if (role != Qt::DisplayRole)
        return QSqlQueryModel::data(item, role);
    const QVariant value = QSqlQueryModel::data(item, role);
    switch (item.column()) {
    case Time: {
        // The stored UTC text is shown in local time, its date in the locale's short format.
        const QDateTime local = QDateTime::fromString(value.toString(), Qt::ISODate).toLocalTime();
        return QLocale().toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + local.time().toString(QStringLiteral("hh:mm:ss"));
    }
    case Command:
        return ServiceLog::CommandText(value.toString());
    case Result:
        return ServiceLog::ResultText(value.toInt());
    case CrcBefore:
    case CrcAfter:
        return CrcText(value);
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

QVariant ServiceLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // One text per displayed column, indexed by section; sections outside the table fall back to
    // the base class.
    static const int Texts[ColumnCount] = {11690, 11691, 11692, 11223, 11222, 11224, 11693, 11694, 11695, 11696};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QSqlQueryModel::headerData(section, orientation, role);
    return TextTable::Text(Texts[section]);
}
