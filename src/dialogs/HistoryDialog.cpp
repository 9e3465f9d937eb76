#include "HistoryDialog.h"

#include "FormPlacement.h"
#include "TextTable.h"
#include "ui_frmHistory.h"

#include <QShowEvent>

namespace {
enum Column { Time, Command, Result, Serial, Version, Produced, CrcBefore, CrcAfter, File, Backup, ColumnCount };

QString CrcText(int crc)
{
    return crc < 0 ? QString() : QStringLiteral("%1").arg(crc, 2, 16, QLatin1Char('0')).toUpper();
}
}

TfrmHistory::TfrmHistory(QWidget *mainWindow) : QDialog(mainWindow), ui(std::make_unique<Ui::frmHistory>())
{
    ui->setupUi(this);
    setWindowTitle(TextTable::Text(11688));
    ui->lblSerialFilter->setText(TextTable::Text(11223));
    ui->tblHistory->setHorizontalHeaderLabels({TextTable::Text(11690), TextTable::Text(11691), TextTable::Text(11692),
                                               TextTable::Text(11223), TextTable::Text(11222), TextTable::Text(11224),
                                               TextTable::Text(11693), TextTable::Text(11694), TextTable::Text(11695),
                                               TextTable::Text(11696)});
    ui->btnOpenBackup->setText(TextTable::Text(11689));
    ui->btnOK->setText(TextTable::Text(65478));
    ui->btnOpenBackup->setEnabled(false);
    connect(ui->edtSerialFilter, &QLineEdit::textChanged, this, &TfrmHistory::edtSerialFilterChange);
    connect(ui->tblHistory, &QTableWidget::itemSelectionChanged, this, &TfrmHistory::tblHistorySelectionChange);
    connect(ui->tblHistory, &QTableWidget::cellDoubleClicked, this, &TfrmHistory::btnOpenBackupClick);
    connect(ui->btnOpenBackup, &QPushButton::clicked, this, &TfrmHistory::btnOpenBackupClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmHistory::~TfrmHistory() = default;

void TfrmHistory::SetRecords(const std::vector<ServiceRecord> &newRecords)
{
    records = newRecords;
    chosenBackup.clear();
    QTableWidget &table = *ui->tblHistory;
    table.clearContents();
    table.setRowCount(int(records.size()));
    for (int row = 0; row < int(records.size()); ++row) {
        const ServiceRecord &record = records[size_t(row)];
        const QDateTime local = record.time.toLocalTime();
        const QString texts[ColumnCount] = {
            QLocale().toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                + local.time().toString(QStringLiteral("hh:mm:ss")),
            ServiceLog::CommandText(record.command),
            ServiceLog::ResultText(record.result),
            record.serialNumber < 0 ? QString() : QString::number(record.serialNumber),
            record.programVersion,
            record.productionDate,
            CrcText(record.crcBefore),
            CrcText(record.crcAfter),
            record.configFile,
            record.backupPath,
        };
        for (int column = 0; column < ColumnCount; ++column)
            table.setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    table.resizeColumnsToContents();
    edtSerialFilterChange();
}

QString TfrmHistory::Ask(const std::vector<ServiceRecord> &newRecords)
{
    SetRecords(newRecords);
    ui->edtSerialFilter->clear();
    exec();
    return chosenBackup;
}

void TfrmHistory::edtSerialFilterChange()
{
    const QString filter = ui->edtSerialFilter->text().trimmed();
    for (int row = 0; row < ui->tblHistory->rowCount(); ++row) {
        const QString serial = ui->tblHistory->item(row, Serial)->text();
        ui->tblHistory->setRowHidden(row, !filter.isEmpty() && !serial.startsWith(filter));
    }
    tblHistorySelectionChange();
}

QString TfrmHistory::SelectedBackup() const
{
    const QList<QTableWidgetItem *> selected = ui->tblHistory->selectedItems();
    if (selected.isEmpty() || ui->tblHistory->isRowHidden(selected.first()->row()))
        return QString();
    return records[size_t(selected.first()->row())].backupPath;
}

void TfrmHistory::tblHistorySelectionChange()
{
    ui->btnOpenBackup->setEnabled(!SelectedBackup().isEmpty());
}

void TfrmHistory::btnOpenBackupClick()
{
    const QString backup = SelectedBackup();
    if (backup.isEmpty())
        return;
    chosenBackup = backup;
    accept();
}

void TfrmHistory::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        CentreOverOwner(*this, parentWidget());
    QDialog::showEvent(event);
}
