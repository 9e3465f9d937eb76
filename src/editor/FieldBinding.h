#pragma once

#include "ConfigImage.h"
#include "FieldForm.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <vector>

class TfrmMain;
class ValueLists;

namespace Ui {
class frmMain;
}

// The main window's fields bound to the configuration image: the two
// transfers between image and controls, which follow the field table, and the
// checks each field makes as it is typed in. The drop-down lists show the
// window's value lists, each field's list chosen by its kind in the table.
class FieldBinding : public QObject
{
public:
    // Messages go through the window's prompt.
    FieldBinding(TfrmMain &window, Ui::frmMain &ui, const ValueLists &lists);

    // Fills every drop-down list with the names of its value list; the first
    // row is selected, none in an empty list.
    void ShowLists();

    // Both give the last field that failed, if any: its name and address and,
    // on the way out, the text it holds.
    std::optional<FieldRefusal> ImageToControls(const ImageBuffer &image, Origin origin);
    void ShowUnitClock(const ImageBuffer &image);
    std::optional<FieldRefusal> ControlsToImage(ImageBuffer &image, Origin origin);
    // ControlsToImage that tells a refused field in a message; false then.
    bool PackOrTell(ImageBuffer &image, Origin origin);

    // The PC's clock, read for the clock stamp of a write to the unit and the
    // year of the summer-time view; tests set a fixed time.
    std::function<QDateTime()> CurrentDateTime = [] { return QDateTime::currentDateTime(); };

    // The selected region's summer-time rule for this year, in a message.
    void ShowRegionRule();

    // Key filters: a refused key is set to the null character, and the field ignores it.
    void validateNumericKeyPress(QChar &key);
    void validateFloatNumericKeyPress(QChar &key);
    // The change check of each whole-number setting; Sender is the field.
    void NumericFieldChange(QObject *Sender);
    void edtBatteryLowLimitChange();
    void cbEnablePeekFunctionClick();
    void edtHourChange(QObject *Sender);
    void edtMinuteChange(QObject *Sender);
    void cbEnableTimeScheduleClick();

private:
    TfrmMain &window;
    Ui::frmMain &ui;
    const ValueLists &lists;

    void ConnectFieldRules();
    QWidget *FieldControl(const char *objectName) const;
    // What the controls of the transfer out of the window hold.
    std::vector<FieldShown> ControlContents() const;
    void ShowProductionDate(const QString &text);
    void ScheduleFieldChange(QObject *Sender, int message);
};
