#pragma once

#include <QSqlQueryModel>

#include <utility>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

// The service log's records for a view, newest first. Rows are read from the
// open log as the view scrolls to them, and the filter on the serial number is
// a query of its own through the serial number index, so a log of any size
// opens and filters at once.
class ServiceLogModel : public QSqlQueryModel
{
public:
    enum Column { Time, Command, Result, Serial, Version, Produced, CrcBefore, CrcAfter, File, Backup, ColumnCount };

    using QSqlQueryModel::QSqlQueryModel;

    // The records of the units whose serial number, in decimal, starts with
    // serialPrefix (all records when it is empty); no rows for a closed
    // database. False when the query fails; lastError() says why.
    bool Show(const QSqlDatabase &db, const QString &serialPrefix);
    // The backup saved by the row's command; empty when none.
    QString BackupPath(int row) const;
    // The serial numbers, as closed ranges, whose decimal text starts with prefix.
    static std::vector<std::pair<qint64, qint64>> SerialRanges(const QString &prefix);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The query made and run with the ranges' bounds bound; on failure the
    // model is emptied and lastError() says why.
    bool Prepared(QSqlQuery &query, const QString &sql, const std::vector<std::pair<qint64, qint64>> &ranges);
    // The first value of a one-row query.
    bool Run(const QSqlDatabase &db, const QString &sql, const std::vector<std::pair<qint64, qint64>> &ranges,
             qint64 &value);
};
