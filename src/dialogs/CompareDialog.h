#pragma once

#include "FieldCompare.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace Ui {
class frmCompare;
}

// Lists the fields in which the window's configuration and the unit differ:
// the field's label, both values as the window shows them, and a mark on the
// fields Write To Device does not write.
class TfrmCompare : public QDialog
{
    Q_OBJECT

public:
    // The dialog centres itself over mainWindow each time it is shown.
    explicit TfrmCompare(QWidget *mainWindow = nullptr);
    ~TfrmCompare() override;

    void SetDifferences(const std::vector<FieldDifference> &differences);
    // Fills the dialog and shows it modally.
    void ShowDifferences(const std::vector<FieldDifference> &differences);

protected:
    void showEvent(class QShowEvent *event) override;

private:
    // Widens the dialog so that every column shows whole.
    void FitColumns();

    std::unique_ptr<Ui::frmCompare> ui;
};
