#include "CompareDialog.h"

#include "FormPlacement.h"
#include "TextTable.h"
#include "ui_frmCompare.h"

#include <QHeaderView>
#include <QShowEvent>

TfrmCompare::TfrmCompare(QWidget *mainWindow) : QDialog(mainWindow), ui(std::make_unique<Ui::frmCompare>())
{
    ui->setupUi(this);
    setWindowTitle(TextTable::Text(11682));
    ui->tblDifferences->setHorizontalHeaderLabels(
        {TextTable::Text(11683), TextTable::Text(11684), TextTable::Text(11685), QString()});
    ui->btnOK->setText(TextTable::Text(65478));
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmCompare::~TfrmCompare() = default;

void TfrmCompare::SetDifferences(const std::vector<FieldDifference> &differences)
{
    QTableWidget &table = *ui->tblDifferences;
    table.setRowCount(int(differences.size()));
    for (int row = 0; row < int(differences.size()); ++row) {
        const FieldDifference &difference = differences[size_t(row)];
        const QString texts[] = {difference.label, difference.ours, difference.unit,
                                 difference.notWritten ? TextTable::Text(11686) : QString()};
        for (int column = 0; column < 4; ++column)
            table.setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    table.resizeColumnsToContents();
    table.setVisible(!differences.empty());
    ui->lblCompareSummary->setText(differences.empty() ? TextTable::Text(11687) : QString());
    ui->lblCompareSummary->setVisible(differences.empty());
}

void TfrmCompare::ShowDifferences(const std::vector<FieldDifference> &differences)
{
    SetDifferences(differences);
    exec();
}

void TfrmCompare::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        CentreOverOwner(*this, parentWidget());
    QDialog::showEvent(event);
}
