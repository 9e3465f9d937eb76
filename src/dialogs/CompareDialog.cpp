/*
 * Shows the fields in which the window's configuration and the unit's differ, one row each in a
 * four-column table, or only a summary line when none differ. SetDifferences fills the table; then
 * FitColumns widens the dialog to the columns' full width, up to the screen's available width, and
 * past that the two value columns share what is left. ShowDifferences fills the dialog and runs it
 * modally, and each showing by the program centres it over its owner.
 */
#include "CompareDialog.h"

#include "FormPlacement.h"
#include "TextTable.h"
#include "ui_frmCompare.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// Column indexes in header order; Ours and Unit also index the needed widths in FitColumns.
enum Column { Label, Ours, Unit, Mark };
}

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
    // Called after the visibility is set, because FitColumns does nothing for a hidden table,
    // which is the case with no differences.
    FitColumns();
    ui->lblCompareSummary->setText(differences.empty() ? TextTable::Text(11687) : QString());
    ui->lblCompareSummary->setVisible(differences.empty());
}

void TfrmCompare::FitColumns()
{
    QTableWidget &table = *ui->tblDifferences;
    // isVisibleTo is judged against the dialog, so this works before the dialog itself is shown.
    if (!table.isVisibleTo(this))
        return;
    // The last column stretches: its own width says nothing of its text.
    const QAbstractItemView &view = table;
    std::vector<int> needed;
    for (int column = 0; column < table.columnCount(); ++column)
        needed.push_back(std::max(view.sizeHintForColumn(column), table.horizontalHeader()->sectionSizeHint(column)));
    const QMargins margins = layout()->contentsMargins();
    // Everything besides the columns: both table frames, a vertical scroll bar and the layout's
    // side margins. wanted adds every column's needed width to this.
    const int chrome = 2 * table.frameWidth() + table.verticalScrollBar()->sizeHint().width() + margins.left()
        + margins.right();
    const int wanted = std::accumulate(needed.begin(), needed.end(), chrome);
    const QScreen *screen = this->screen();
    const int widest = screen ? screen->availableGeometry().width() : wanted;
    if (wanted > widest) {
        // On a narrow screen the two values share what is left and wrap, so
        // that the unit's value and the mark still show whole.
        const int values = needed[Ours] + needed[Unit];
        // Example: needed widths of 300 and 500 with 200 too many give room 600. Ours then gets
        // 600*300/800 = 225 and Unit the remaining 375, so rounding loses no pixel. room never
        // falls below two minimum section widths.
        const int room = std::max(values - (wanted - widest), 2 * table.horizontalHeader()->minimumSectionSize());
        table.setColumnWidth(Ours, room * needed[Ours] / values);
        table.setColumnWidth(Unit, room - room * needed[Ours] / values);
        table.resizeRowsToContents();
    }
    // The dialog only grows; a width already larger than wanted is kept.
    resize(std::max(width(), std::min(wanted, widest)), height());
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
