#include "Unit1.h"

#include "CodeList.h"
#include "FieldForm.h"
#include "Fields.h"
#include "ui_frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

// The value lists as the window's drop-down lists hold them.
class TfrmMain::WindowLists final : public FieldLists
{
public:
    explicit WindowLists(const TfrmMain &window) : window(window) {}

    const CodeList &Codes(const FieldInfo &field) const override { return window.ListCodes(field.control); }

    QString RowName(const FieldInfo &field, int row) const override
    {
        const auto *list = qobject_cast<const QComboBox *>(window.FieldControl(field.control));
        return list ? list->itemText(row) : QString();
    }

    const ::KelmIni &Ini() const override { return window.KelmIni; }

private:
    const TfrmMain &window;
};

namespace {
// Puts a text into a field whole. The field's length limit is for what is
// typed or pasted; a value beyond it reaches the field's change check as it
// is, and the check's reset brings the text back within the limit.
void ShowWhole(QLineEdit *edit, const QString &text)
{
    const int typingLimit = edit->maxLength();
    if (text.size() <= typingLimit) {
        edit->setText(text);
        return;
    }
    edit->setMaxLength(int(text.size()));
    edit->setText(text);
    // A value longer than its field is beyond the field's range, so the check
    // has reset it by now; the limit goes back only then, as it cuts the text.
    if (edit->text().size() <= typingLimit)
        edit->setMaxLength(typingLimit);
}
}

QWidget *TfrmMain::FieldControl(const char *objectName) const
{
    return findChild<QWidget *>(QLatin1String(objectName));
}

const FieldLists &TfrmMain::Lists() const
{
    if (!windowLists)
        windowLists = std::make_unique<WindowLists>(*this);
    return *windowLists;
}

const CodeList &TfrmMain::ListCodes(const char *listControl) const
{
    const QLatin1String name(listControl);
    if (name == QLatin1String("cbbxDoorClosedAlarmType"))
        return DoorClosedAlarmTypeCodes;
    if (name == QLatin1String("cbbxDoorOpenedAlarmType"))
        return DoorOpenedAlarmTypeCodes;
    if (name == QLatin1String("cbbxInputClosedAlarmType"))
        return InputClosedAlarmTypeCodes;
    if (name == QLatin1String("cbbxInputOpenedAlarmType"))
        return InputOpenedAlarmTypeCodes;
    if (name == QLatin1String("cbbxDoorMatSensorType"))
        return DoorMatSensorTypeCodes;
    return DaylightSavingRegionCodes;
}

int TfrmMain::ImageToControls(const ImageBuffer &image, Origin origin, QString &FieldName)
{
    std::vector<FieldShown> shown;
    const std::optional<FieldRefusal> refused = FieldForm::Decode(image, origin, Lists(), QLocale(), shown);
    const int result = refused ? refused->address : -1;
    if (refused)
        FieldName = refused->field;
    // Each control in the transfer's order: putting a text in runs the field's
    // change check, ticking a box its click handler, as typing would.
    for (const FieldShown &entry : shown) {
        QWidget *control = FieldControl(entry.field->control);
        switch (entry.field->encoding) {
        case FieldEncoding::Flag:
            qobject_cast<QCheckBox *>(control)->setChecked(entry.checked);
            // The peek box's handler has just enabled or disabled its fields;
            // let the window catch up once, as the transfer always has.
            if (entry.field->address == Addr::PeekFunctionEnabled)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            break;
        case FieldEncoding::ListCode:
            qobject_cast<QComboBox *>(control)->setCurrentIndex(entry.row);
            break;
        case FieldEncoding::ProductionDate:
            ShowProductionDate(entry.text);
            break;
        case FieldEncoding::ClockStamp:
            qobject_cast<QLineEdit *>(control)->setText(entry.text);
            qobject_cast<QLineEdit *>(FieldControl(entry.field->secondControl))->setText(entry.secondText);
            break;
        default:
            ShowWhole(qobject_cast<QLineEdit *>(control), entry.text);
            break;
        }
    }
    return result;
}

void TfrmMain::ShowProductionDate(const QString &text)
{
    QLineEdit *field = ui->edtProductionDate;
    field->setText(text);
    // A long short-date format may need more than the product fields' width:
    // the field grows to its text, but never out of its group box.
    const int width = ui->edtSerialNumber->width();
    const int needed = field->fontMetrics().horizontalAdvance(field->text()) + field->height() / 2;
    const int room = ui->gbxProductInformation->contentsRect().right() - field->x();
    field->setFixedWidth(std::clamp(needed, width, std::max(width, room)));
}

void TfrmMain::ShowUnitClock(const ImageBuffer &image)
{
    QString date;
    QString time;
    FieldForm::UnitClockTexts(image, QLocale(), date, time);
    ui->edtDate->setText(date);
    ui->edtTime->setText(time);
}

std::vector<FieldShown> TfrmMain::ControlContents() const
{
    std::vector<FieldShown> shown;
    for (const FieldInfo *field : Fields::StepsOut()) {
        QWidget *control = FieldControl(field->control);
        FieldShown entry;
        entry.field = field;
        if (const auto *box = qobject_cast<const QCheckBox *>(control))
            entry.checked = box->isChecked();
        else if (const auto *list = qobject_cast<const QComboBox *>(control))
            entry.row = list->currentIndex();
        else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
            entry.text = edit->text();
        shown.push_back(entry);
    }
    return shown;
}

int TfrmMain::ControlsToImage(ImageBuffer &image, Origin origin, QString &FieldContent, QString &FieldName)
{
    const QDateTime now = origin == Origin::WrittenToUnit ? CurrentDateTime() : QDateTime();
    const std::optional<FieldRefusal> refused = FieldForm::Encode(ControlContents(), image, origin, Lists(), QLocale(), now);
    if (!refused)
        return -1;
    FieldName = refused->field;
    FieldContent = refused->content;
    return refused->address;
}
