#pragma once

#include "ServiceLogModel.h"

#include <QDialog>
#include <QSqlDatabase>

#include <memory>

class QSqlError;

namespace Ui {
class frmHistory;
}

// The service log's records, newest first, narrowed to the units whose serial
// number starts with what is typed; a record's backup can be opened.
class TfrmHistory : public QDialog
{
    Q_OBJECT

public:
    // The dialog centres itself over mainWindow each time it is shown.
    explicit TfrmHistory(QWidget *mainWindow = nullptr);
    ~TfrmHistory() override;

    // Shows the records of the open log db (none when db is closed) modally.
    // False, without showing, when they cannot be read: error says why.
    // backup becomes the backup the user chose to open, or the empty text.
    bool Ask(const QSqlDatabase &db, QString &backup, QSqlError &error);

    void edtSerialFilterChange();
    void tblHistorySelectionChange();
    void btnOpenBackupClick();

protected:
    void showEvent(class QShowEvent *event) override;

private:
    // The backup of the selected row; empty when none.
    QString SelectedBackup() const;

    std::unique_ptr<Ui::frmHistory> ui;
    ServiceLogModel model;
    QSqlDatabase log;
    QString chosenBackup;
};
