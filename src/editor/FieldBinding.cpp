#include "FieldBinding.h"

#include "DstRule.h"
#include "Fields.h"
#include "KelmData.h"
#include "KeyPressFilter.h"
#include "Unit1.h"
#include "ValueLists.h"
#include "ui_frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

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

QChar DecimalSeparator()
{
    return QLocale().decimalPoint().at(0);
}
}

FieldBinding::FieldBinding(TfrmMain &window, Ui::frmMain &ui, const ValueLists &lists)
    : window(window), ui(ui), lists(lists)
{
    ConnectFieldRules();
}

void FieldBinding::ShowLists()
{
    for (const FieldInfo &field : Fields::All()) {
        if (field.encoding != FieldEncoding::ListCode)
            continue;
        auto *list = qobject_cast<QComboBox *>(FieldControl(field.control));
        list->clear();
        list->addItems(lists.Names(field.list));
        if (list->count() > 0)
            list->setCurrentIndex(0);
    }
}

QWidget *FieldBinding::FieldControl(const char *objectName) const
{
    return ui.centralwidget->findChild<QWidget *>(QLatin1String(objectName));
}

std::optional<FieldRefusal> FieldBinding::ImageToControls(const ImageBuffer &image, Origin origin)
{
    std::vector<FieldShown> shown;
    const std::optional<FieldRefusal> refused = FieldForm::Decode(image, origin, lists, QLocale(), shown);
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
    return refused;
}

void FieldBinding::ShowProductionDate(const QString &text)
{
    QLineEdit *field = ui.edtProductionDate;
    field->setText(text);
    // A long short-date format may need more than the product fields' width:
    // the field grows to its text, but never out of its group box.
    const int width = ui.edtSerialNumber->width();
    const int needed = field->fontMetrics().horizontalAdvance(field->text()) + field->height() / 2;
    const int room = ui.gbxProductInformation->contentsRect().right() - field->x();
    field->setFixedWidth(std::clamp(needed, width, std::max(width, room)));
}

void FieldBinding::ShowUnitClock(const ImageBuffer &image)
{
    QString date;
    QString time;
    FieldForm::UnitClockTexts(image, QLocale(), date, time);
    ui.edtDate->setText(date);
    ui.edtTime->setText(time);
}

std::vector<FieldShown> FieldBinding::ControlContents() const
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

std::optional<FieldRefusal> FieldBinding::ControlsToImage(ImageBuffer &image, Origin origin)
{
    const QDateTime now = origin == Origin::WrittenToUnit ? CurrentDateTime() : QDateTime();
    return FieldForm::Encode(ControlContents(), image, origin, lists, QLocale(), now);
}

bool FieldBinding::PackOrTell(ImageBuffer &image, Origin origin)
{
    const std::optional<FieldRefusal> refused = ControlsToImage(image, origin);
    if (refused)
        window.Prompt().Message(UserPrompt::Kind::Error, 11419, {refused->field, refused->content});
    return !refused;
}

void FieldBinding::ConnectFieldRules()
{
    auto *digitFilter = new KeyPressFilter([this](QChar &key) { validateNumericKeyPress(key); }, this);
    auto *decimalFilter = new KeyPressFilter([this](QChar &key) { validateFloatNumericKeyPress(key); }, this);
    for (const FieldInfo &field : Fields::All()) {
        auto *edit = field.control ? qobject_cast<QLineEdit *>(FieldControl(field.control)) : nullptr;
        if (!edit || field.shownOnly)
            continue;
        switch (field.encoding) {
        case FieldEncoding::Byte:
        case FieldEncoding::Word:
            edit->installEventFilter(digitFilter);
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { NumericFieldChange(edit); });
            break;
        case FieldEncoding::Tenths:
            edit->installEventFilter(decimalFilter);
            connect(edit, &QLineEdit::textChanged, this, &FieldBinding::edtBatteryLowLimitChange);
            break;
        case FieldEncoding::ScheduleTime:
            edit->installEventFilter(digitFilter);
            break;
        default:
            break;
        }
    }
    // The two hour fields share one check and the two minute fields another.
    for (QLineEdit *hour : {ui.edtActivationHour, ui.edtInactivationHour})
        connect(hour, &QLineEdit::textChanged, this, [this, hour] { edtHourChange(hour); });
    for (QLineEdit *minute : {ui.edtActivationMinute, ui.edtInactivationMinute})
        connect(minute, &QLineEdit::textChanged, this, [this, minute] { edtMinuteChange(minute); });
    connect(ui.cbEnablePeekFunction, &QCheckBox::toggled, this, &FieldBinding::cbEnablePeekFunctionClick);
    connect(ui.cbEnableTimeSchedule, &QCheckBox::toggled, this, &FieldBinding::cbEnableTimeScheduleClick);
}

void FieldBinding::validateNumericKeyPress(QChar &key)
{
    if (!KelmData::IsDigitKey(key))
        key = QChar();
}

void FieldBinding::validateFloatNumericKeyPress(QChar &key)
{
    if (!KelmData::IsDecimalKey(key, DecimalSeparator()))
        key = QChar();
}

// A text that is not a number counts 0 here and is left for the packing to refuse.
void FieldBinding::NumericFieldChange(QObject *Sender)
{
    auto *edit = qobject_cast<QLineEdit *>(Sender);
    const FieldInfo *field = Fields::ByControl(edit->objectName());
    if (edit->text().isEmpty() || FieldValues::WholeNumberOrZero(edit->text()) <= field->limit)
        return;
    window.Prompt().Message(UserPrompt::Kind::Error, field->rangeMessage);
    edit->setText(QLatin1String(field->resetText));
}

void FieldBinding::edtBatteryLowLimitChange()
{
    QLineEdit *edit = ui.edtBatteryLowLimit;
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    quint8 tenths = 0;
    const auto parsed = FieldValues::TextToBatteryLimit(text, QLocale(), tenths);
    if (parsed == FieldValues::ParseResult::NotANumber) {
        window.Prompt().MessageText(UserPrompt::Kind::Error,
                                    QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return;
    }
    // Only the upper limit counts here; a pasted negative number is left for the packing.
    if (parsed == FieldValues::ParseResult::Ok || text.trimmed().startsWith(QLatin1Char('-')))
        return;
    window.Prompt().Message(UserPrompt::Kind::Error, 11426);
    edit->setText(QStringLiteral("6"));
}

void FieldBinding::cbEnablePeekFunctionClick()
{
    const bool enabled = ui.cbEnablePeekFunction->isChecked();
    ui.cbbxDoorMatSensorType->setEnabled(enabled);
    ui.edtMaxTimeOutsideDoor->setEnabled(enabled);
}

// The schedule fields are emptied rather than set to their limit.
void FieldBinding::ScheduleFieldChange(QObject *Sender, int message)
{
    auto *edit = qobject_cast<QLineEdit *>(Sender);
    if (FieldValues::WholeNumberOrZero(edit->text()) <= Fields::ByControl(edit->objectName())->limit)
        return;
    window.Prompt().Message(UserPrompt::Kind::Error, message);
    edit->clear();
}

void FieldBinding::edtHourChange(QObject *Sender)
{
    ScheduleFieldChange(Sender, 11442);
}

void FieldBinding::edtMinuteChange(QObject *Sender)
{
    ScheduleFieldChange(Sender, 11443);
}

void FieldBinding::cbEnableTimeScheduleClick()
{
    const bool enabled = ui.cbEnableTimeSchedule->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{ui.edtActivationHour, ui.edtActivationMinute,
                                                             ui.edtInactivationHour, ui.edtInactivationMinute,
                                                             ui.cbbxDaylightSavingTimeRegion})
        control->setEnabled(enabled);
}

void FieldBinding::ShowRegionRule()
{
    const int row = ui.cbbxDaylightSavingTimeRegion->currentIndex();
    if (row < 0)
        return;
    const QString description = DescribeDstRule(lists.Ini(), lists.Codes(ValueList::DaylightSavingRegions), row,
                                                CurrentDateTime().date().year());
    window.Prompt().MessageText(UserPrompt::Kind::Information, description);
}
