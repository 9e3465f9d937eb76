/*
 * Lists the service log's records in a table through the model and lets the user choose a record's
 * backup. Ask keeps the log handle, clears the filter, fills the model and runs the modal loop.
 * Filter edits query the log again, and each selection change enables or disables the open button.
 * A double click or the button stores the chosen backup and accepts. Once the loop ends, Ask
 * empties the model, drops the handle and hands back the choice.
 */
#include "HistoryDialog.h"

#include "FormPlacement.h"
#include "TextTable.h"
#include "ui_frmHistory.h"

#include <QItemSelectionModel>
#include <QShowEvent>
#include <QSqlError>

TfrmHistory::TfrmHistory(QWidget *mainWindow) : QDialog(mainWindow), ui(std::make_unique<Ui::frmHistory>())
{
    ui->setupUi(this);
    setWindowTitle(TextTable::Text(11688));
    ui->lblSerialFilter->setText(TextTable::Text(11223));
    ui->tblHistory->setModel(&model);
    ui->btnOpenBackup->setText(TextTable::Text(11689));
    ui->btnOK->setText(TextTable::Text(65478));
    ui->btnOpenBackup->setEnabled(false);
    connect(ui->edtSerialFilter, &QLineEdit::textChanged, this, &TfrmHistory::edtSerialFilterChange);
    connect(ui->tblHistory->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmHistory::tblHistorySelectionChange);
    connect(ui->tblHistory, &QTableView::doubleClicked, this, &TfrmHistory::btnOpenBackupClick);
    connect(ui->btnOpenBackup, &QPushButton::clicked, this, &TfrmHistory::btnOpenBackupClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmHistory::~TfrmHistory() = default;

bool TfrmHistory::Ask(const QSqlDatabase &db, QString &backup, QSqlError &error)
{
    chosenBackup.clear();
    log = db;
    {
        // The blocker keeps this clearing from running edtSerialFilterChange, which would query
        // the log an extra time before the first Show below.
        const QSignalBlocker quiet(ui->edtSerialFilter);
        ui->edtSerialFilter->clear();
    }
    const bool shown = model.Show(log, QString());
    if (shown) {
        // Only the rows read so far are measured, not the whole log.
        ui->tblHistory->resizeColumnsToContents();
        // The open button is set from the rows just shown, before the dialog appears.
        tblHistorySelectionChange();
        exec();
    } else {
        error = model.lastError();
    }
    // The log is closed after the dialog: no query may hold it open.
    model.clear();
    log = QSqlDatabase();
    backup = chosenBackup;
    return shown;
}

void TfrmHistory::edtSerialFilterChange()
{
    // The new query replaces the rows, so the button is set again for whatever row is selected
    // now.
    model.Show(log, ui->edtSerialFilter->text().trimmed());
    tblHistorySelectionChange();
}

QString TfrmHistory::SelectedBackup() const
{
    const QModelIndexList selected = ui->tblHistory->selectionModel()->selectedRows();
    return selected.isEmpty() ? QString() : model.BackupPath(selected.first().row());
}

void TfrmHistory::tblHistorySelectionChange()
{
    ui->btnOpenBackup->setEnabled(!SelectedBackup().isEmpty());
}

void TfrmHistory::btnOpenBackupClick()
{
    const QString backup = SelectedBackup();
    // A double click on a row without a backup, or with nothing selected, leaves the dialog open.
    if (backup.isEmpty())
        return;
    chosenBackup = backup;
    accept();
}

void TfrmHistory::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as restoring after minimising, and keep
    // the dialog where it is.
    if (!event->spontaneous())
        CentreOverOwner(*this, parentWidget());
    QDialog::showEvent(event);
}
