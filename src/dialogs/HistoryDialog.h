#pragma once

#include "ServiceLog.h"

#include <QDialog>

#include <memory>
#include <vector>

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

    void SetRecords(const std::vector<ServiceRecord> &records);
    // Fills the dialog and shows it modally; the backup the user chose to
    // open, or the empty text.
    QString Ask(const std::vector<ServiceRecord> &records);

    void edtSerialFilterChange();
    void tblHistorySelectionChange();
    void btnOpenBackupClick();

protected:
    void showEvent(class QShowEvent *event) override;

private:
    // The backup of the selected row; empty when none.
    QString SelectedBackup() const;

    std::unique_ptr<Ui::frmHistory> ui;
    std::vector<ServiceRecord> records;
    QString chosenBackup;
};
