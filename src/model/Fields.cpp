/*
 * Holds the table that describes each field of the configuration image, with its address, width,
 * encoding, window control, transfer steps and limits. Lookup helpers answer from that table: All
 * exposes it, StepsIn and StepsOut order it for the two transfers, and AtAddress and ByControl
 * find single entries. ReadNumber and WriteNumber store values big-endian across the field's
 * width, and DisplayText turns a field's bytes into the text the window shows. FieldValues parses
 * and formats what the user types: battery limits in tenths, whole numbers and schedule bytes. The
 * lookups return pointers into the static table, so the pointers stay valid and can be compared by
 * identity, as FieldForm::Find does.
 */
#include "Fields.h"

#include "KelmData.h"
#include "TextTable.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>

namespace {
using E = FieldEncoding;
using L = ValueList;

// Row labels of the alarm grid and its column headings.
constexpr int DoorClosedRow = 11102;
constexpr int DoorOpenedRow = 11103;
constexpr int InputClosedRow = 11104;
constexpr int InputOpenedRow = 11105;
// FieldName appends these column headings after the row label, separated by " : ".
constexpr int SendAlarmColumn = 11106;
constexpr int RadioCodeColumn = 11107;
constexpr int AlarmTypeColumn = 11108;
// The technical radio code is listed under its group's title.
constexpr int TechnicalAlarmsGroup = 11161;

// name, address, width, encoding, list, limit, checked, shownOnly, control, secondControl,
// labelText, columnText, stepIn, stepOut, rangeMessage, resetText
constexpr std::array<FieldInfo, 47> Table{{
    {"EquipmentType", Addr::EquipmentType, 1, E::Byte, L::None, 255, true, false, "edtEquipmentType", nullptr, 11204, 0, 21, 21, 11444, "5"},
    {"DoorClosedRadioCode", Addr::DoorClosedRadioCode, 2, E::RadioCode, L::None, 0, false, true, "edtDoorClosedRadioCode", nullptr, DoorClosedRow, RadioCodeColumn, 3, 3, 0, nullptr},
    {"DoorOpenedRadioCode", Addr::DoorOpenedRadioCode, 2, E::RadioCode, L::None, 0, false, true, "edtDoorOpenedRadioCode", nullptr, DoorOpenedRow, RadioCodeColumn, 4, 4, 0, nullptr},
    {"InputClosedRadioCode", Addr::InputClosedRadioCode, 2, E::RadioCode, L::None, 0, false, true, "edtInputClosedRadioCode", nullptr, InputClosedRow, RadioCodeColumn, 9, 9, 0, nullptr},
    {"InputOpenedRadioCode", Addr::InputOpenedRadioCode, 2, E::RadioCode, L::None, 0, false, true, "edtInputOpenedRadioCode", nullptr, InputOpenedRow, RadioCodeColumn, 10, 10, 0, nullptr},
    {"TechnicalRadioCode", Addr::TechnicalRadioCode, 2, E::RadioCode, L::None, 0, false, true, "edtTechnicalRadioCode", nullptr, TechnicalAlarmsGroup, RadioCodeColumn, 22, 22, 0, nullptr},
    {"DoorClosedSendAlarm", Addr::DoorClosedSendAlarm, 1, E::Flag, L::None, 1, false, false, "cbDoorClosedSendAlarm", nullptr, DoorClosedRow, SendAlarmColumn, 1, 1, 0, nullptr},
    {"DoorOpenedSendAlarm", Addr::DoorOpenedSendAlarm, 1, E::Flag, L::None, 1, false, false, "cbDoorOpenedSendAlarm", nullptr, DoorOpenedRow, SendAlarmColumn, 2, 2, 0, nullptr},
    {"InputClosedSendAlarm", Addr::InputClosedSendAlarm, 1, E::Flag, L::None, 1, false, false, "cbInputClosedSendAlarm", nullptr, InputClosedRow, SendAlarmColumn, 7, 7, 0, nullptr},
    {"InputOpenedSendAlarm", Addr::InputOpenedSendAlarm, 1, E::Flag, L::None, 1, false, false, "cbInputOpenedSendAlarm", nullptr, InputOpenedRow, SendAlarmColumn, 8, 8, 0, nullptr},
    {"DoorClosedAlarmType", Addr::DoorClosedAlarmType, 1, E::ListCode, L::AlarmTypes, 0, true, false, "cbbxDoorClosedAlarmType", nullptr, DoorClosedRow, AlarmTypeColumn, 5, 5, 0, nullptr},
    {"DoorOpenedAlarmType", Addr::DoorOpenedAlarmType, 1, E::ListCode, L::AlarmTypes, 0, true, false, "cbbxDoorOpenedAlarmType", nullptr, DoorOpenedRow, AlarmTypeColumn, 6, 6, 0, nullptr},
    {"InputClosedAlarmType", Addr::InputClosedAlarmType, 1, E::ListCode, L::AlarmTypes, 0, true, false, "cbbxInputClosedAlarmType", nullptr, InputClosedRow, AlarmTypeColumn, 11, 11, 0, nullptr},
    {"InputOpenedAlarmType", Addr::InputOpenedAlarmType, 1, E::ListCode, L::AlarmTypes, 0, true, false, "cbbxInputOpenedAlarmType", nullptr, InputOpenedRow, AlarmTypeColumn, 12, 12, 0, nullptr},
    {"OutPassageDelay", Addr::OutPassageDelay, 1, E::Byte, L::None, 240, true, false, "edtOutPassageDelay", nullptr, 11123, 0, 14, 14, 11421, "240"},
    {"InPassageDelay", Addr::InPassageDelay, 1, E::Byte, L::None, 240, true, false, "edtInPassageDelay", nullptr, 11122, 0, 13, 13, 11420, "240"},
    {"AutoResetTime", Addr::AutoResetTime, 2, E::Word, L::None, 3600, true, false, "edtAutoResetTime", nullptr, 11124, 0, 15, 15, 11422, "3600"},
    {"PeekFunctionEnabled", Addr::PeekFunctionEnabled, 1, E::Flag, L::None, 1, false, false, "cbEnablePeekFunction", nullptr, 11142, 0, 16, 16, 0, nullptr},
    {"DoorMatSensorType", Addr::DoorMatSensorType, 1, E::ListCode, L::DoorMatSensorTypes, 0, true, false, "cbbxDoorMatSensorType", nullptr, 11143, 0, 17, 17, 0, nullptr},
    {"MaxTimeOutsideDoor", Addr::MaxTimeOutsideDoor, 2, E::Word, L::None, 3600, true, false, "edtMaxTimeOutsideDoor", nullptr, 11144, 0, 18, 18, 11423, "3600"},
    {"RadioTestAlarmPeriod", Addr::RadioTestAlarmPeriod, 1, E::Byte, L::None, 240, true, false, "edtRadioTestAlarmPeriod", nullptr, 11162, 0, 23, 23, 11424, "240"},
    {"BatteryAlarmPeriod", Addr::BatteryAlarmPeriod, 1, E::Byte, L::None, 240, true, false, "edtBatteryAlarmPeriod", nullptr, 11163, 0, 24, 24, 11425, "240"},
    {"BatteryLowLimit", Addr::BatteryLowLimit, 1, E::Tenths, L::None, 60, true, false, "edtBatteryLowLimit", nullptr, 11164, 0, 25, 25, 11426, "6"},
    {"NumberOfShortTransmissions", Addr::NumberOfShortTransmissions, 1, E::Byte, L::None, 255, true, false, "edtNumberOfShortTransmissions", nullptr, 11202, 0, 19, 19, 11427, "255"},
    {"NumberOfLongTransmissions", Addr::NumberOfLongTransmissions, 1, E::Byte, L::None, 255, true, false, "edtNumberOfLongTransmissions", nullptr, 11203, 0, 20, 20, 11428, "255"},
    {"TimeScheduleEnabled", Addr::TimeScheduleEnabled, 1, E::Flag, L::None, 1, false, false, "cbEnableTimeSchedule", nullptr, 11212, 0, 31, 27, 0, nullptr},
    {"ActivationHour", Addr::ActivationHour, 1, E::ScheduleTime, L::None, 23, false, false, "edtActivationHour", nullptr, 11213, 0, 32, 28, 0, nullptr},
    {"ActivationMinute", Addr::ActivationMinute, 1, E::ScheduleTime, L::None, 59, false, false, "edtActivationMinute", nullptr, 11213, 0, 32, 28, 0, nullptr},
    {"InactivationHour", Addr::InactivationHour, 1, E::ScheduleTime, L::None, 23, false, false, "edtInactivationHour", nullptr, 11214, 0, 32, 28, 0, nullptr},
    {"InactivationMinute", Addr::InactivationMinute, 1, E::ScheduleTime, L::None, 59, false, false, "edtInactivationMinute", nullptr, 11214, 0, 32, 28, 0, nullptr},
    {"IgnorePowerSwitch", Addr::IgnorePowerSwitch, 1, E::Flag, L::None, 1, false, false, "cbIgnorePowerSwitch", nullptr, 11182, 0, 26, 26, 0, nullptr},
    {"DaylightSavingRegion", Addr::DaylightSavingRegion, 1, E::ListCode, L::DaylightSavingRegions, 0, true, false, "cbbxDaylightSavingTimeRegion", nullptr, 11215, 0, 34, 30, 0, nullptr},
    {"DstAdjustMinutes", Addr::DstAdjustMinutes, 1, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    {"DstStartHour", Addr::DstStartHour, 1, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    {"DstStartMinute", Addr::DstStartMinute, 1, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    {"DstStopHour", Addr::DstStopHour, 1, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    {"DstStopMinute", Addr::DstStopMinute, 1, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    {"DstFirstYear", Addr::DstFirstYear, 1, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    {"DstStartDays", Addr::DstStartDays, 32, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    {"DstStopDays", Addr::DstStopDays, 32, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    {"Crc", Addr::Crc, 1, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    // Shown by the configuration's origin ("---", or the clock a read found); stamped, with the
    // daylight-saving days, only on the way to the unit.
    {"ClockStamp", Addr::ClockYear, 7, E::ClockStamp, L::None, 0, false, true, "edtDate", "edtTime", 11216, 0, 33, 29, 0, nullptr},
    {"ProductionDate", Addr::ProductionCentury, 4, E::ProductionDate, L::None, 0, false, true, "edtProductionDate", nullptr, 11224, 0, 29, 0, 0, nullptr},
    {"RadioCalibration", Addr::RadioCalibration, 1, E::Byte, L::None, 255, false, true, "edtRadioCalibration", nullptr, 11225, 0, 30, 0, 0, nullptr},
    {"ProductType", Addr::ProductType, 1, E::Hidden, L::None, 0, false, false, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    {"ProgramVersion", Addr::ProgramVersionMajor, 3, E::ProgramVersion, L::None, 0, false, true, "edtProgramVersion", nullptr, 11222, 0, 27, 0, 0, nullptr},
    {"SerialNumber", Addr::SerialNumber, 3, E::SerialNumber, L::None, 0, false, true, "edtSerialNumber", nullptr, 11223, 0, 28, 0, 0, nullptr},
}};

// A pointer to member lets one routine order by either stepIn or stepOut. A step of 0 keeps the
// field out of that transfer, as for the hidden bytes and, going out, the read-only fields.
std::vector<const FieldInfo *> InStepOrder(int FieldInfo::*step)
{
    std::vector<const FieldInfo *> fields;
    for (const FieldInfo &field : Table) {
        if (field.*step > 0)
            fields.push_back(&field);
    }
    // The sort is stable, so fields sharing a step keep their table order. The four schedule
    // fields, all at stepIn 32, come out as activation hour, activation minute, inactivation hour,
    // inactivation minute.
    std::stable_sort(fields.begin(), fields.end(),
                     [step](const FieldInfo *a, const FieldInfo *b) { return a->*step < b->*step; });
    return fields;
}
}

namespace Fields {

std::span<const FieldInfo> All()
{
    // Returns a view over the static table, not a copy.
    return Table;
}

std::vector<const FieldInfo *> StepsIn()
{
    return InStepOrder(&FieldInfo::stepIn);
}

std::vector<const FieldInfo *> StepsOut()
{
    return InStepOrder(&FieldInfo::stepOut);
}

// Matches only a field's first address, so an address inside a wider field finds nothing, and the
// result is nullptr then.
const FieldInfo *AtAddress(int address)
{
    for (const FieldInfo &field : Table) {
        if (field.address == address)
            return &field;
    }
    return nullptr;
}

// Either control name matches: "edtDate" and "edtTime" both find the clock field. Fields without a
// control have null names and are skipped.
const FieldInfo *ByControl(const QString &objectName)
{
    for (const FieldInfo &field : Table) {
        if ((field.control && objectName == QLatin1String(field.control))
            || (field.secondControl && objectName == QLatin1String(field.secondControl)))
            return &field;
    }
    return nullptr;
}

QString FieldName(const FieldInfo &field)
{
    // Fields without a label, which are the hidden ones, get an empty name.
    if (field.labelText == 0)
        return QString();
    QString name = TextTable::Text(field.labelText);
    if (field.columnText != 0)
        name += QStringLiteral(" : ") + TextTable::Text(field.columnText);
    return name;
}

quint32 ReadNumber(const ImageBuffer &image, const FieldInfo &field)
{
    quint32 value = 0;
    // Big-endian over at most the first four bytes: the bytes 0x0E 0x10 read as 3600.
    for (int i = 0; i < field.width && i < 4; ++i)
        value = (value << 8) | image[field.address + i];
    return value;
}

void WriteNumber(ImageBuffer &image, const FieldInfo &field, quint32 value)
{
    // Goes from the last byte back to the first, taking the low byte each time, so 3600 in a
    // two-byte field becomes 0x0E 0x10. Bits beyond the width are dropped.
    for (int i = std::min(field.width, 4) - 1; i >= 0; --i) {
        image[field.address + i] = quint8(value & 0xFF);
        value >>= 8;
    }
}

QString DisplayText(const ImageBuffer &image, const FieldInfo &field, const QLocale &locale)
{
    const QString none = QStringLiteral("---");
    const quint8 first = image[field.address];
    switch (field.encoding) {
    case FieldEncoding::RadioCode:
        return KelmData::RadioCodeToText(first, image[field.address + 1]);
    case FieldEncoding::Tenths:
        // The byte 45 shows as "4.5", or as "4,5" with a comma locale.
        return FieldValues::BatteryLimitToText(first, locale);
    case FieldEncoding::ScheduleTime:
        return FieldValues::ScheduleByteToText(first);
    case FieldEncoding::ProductionDate: {
        const QDate date = KelmData::ProductionDate(image);
        return date.isValid() ? locale.toString(date, QLocale::ShortFormat) : none;
    }
    case FieldEncoding::ProgramVersion:
        return KelmData::ProgramVersionText(image);
    case FieldEncoding::ClockStamp: {
        const QDateTime clock = KelmData::UnitClock(image);
        return clock.isValid() ? locale.toString(clock.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                + clock.time().toString(QStringLiteral("hh:mm"))
                               : none;
    }
    case FieldEncoding::Flag:
    case FieldEncoding::ListCode:
    case FieldEncoding::Byte:
    case FieldEncoding::Word:
    case FieldEncoding::SerialNumber:
    case FieldEncoding::Hidden:
        break;
    }
    // Only the 32-byte day tables reach this point, since the seven-byte clock returns above.
    if (field.width > 4) {
        // The daylight-saving day tables: one 16-bit day number per year.
        QStringList days;
        // The bound stops before reading a lone trailing byte, so 32 bytes give 16 numbers.
        for (int address = field.address; address + 1 < field.address + field.width; address += 2)
            days << QString::number(KelmData::ReadWord(image, address));
        return days.join(QLatin1Char(' '));
    }
    // Everything else is the big-endian value in decimal, so a flag shows "1" or "0".
    return QString::number(ReadNumber(image, field));
}

}

namespace FieldValues {

namespace {
// A decimal number as its digits and a power of ten: value = digits x 10^power.
struct DecimalNumber
{
    bool negative = false;
    // The integer and fraction digits run together without the separator: "4.5e1" gives "45", with
    // power 1 − 1 = 0.
    QString digits;
    int power = 0;
};

bool IsAsciiDigit(QChar c)
{
    // Unlike QChar::isDigit, this accepts only 0 to 9 and not digits from other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Sign, digits with at most one separator (digits on at least one side of it),
// optional exponent. Surrounding blanks are ignored.
bool ParseDecimal(const QString &input, QChar separator, DecimalNumber &number)
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        number.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int integerDigits = 0;
    while (i < text.size() && IsAsciiDigit(text[i])) {
        number.digits += text[i++];
        ++integerDigits;
    }
    int fractionDigits = 0;
    // The separator is the locale's one character. Digits on one side suffice, so both "4." and
    // ".5" pass.
    if (i < text.size() && text[i] == separator) {
        ++i;
        while (i < text.size() && IsAsciiDigit(text[i])) {
            number.digits += text[i++];
            ++fractionDigits;
        }
    }
    // Rejects "", "+" and a lone separator.
    if (integerDigits + fractionDigits == 0)
        return false;
    long long exponent = 0;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool exponentNegative = false;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            exponentNegative = text[i] == QLatin1Char('-');
            ++i;
        }
        int exponentDigits = 0;
        while (i < text.size() && IsAsciiDigit(text[i])) {
            // Capping the exponent keeps a long run of exponent digits from overflowing, and keeps
            // int(exponent) in range.
            exponent = std::min(10 * exponent + text[i++].digitValue(), 100000LL);
            ++exponentDigits;
        }
        // "4e" is rejected, because an exponent mark needs digits after it.
        if (exponentDigits == 0)
            return false;
        if (exponentNegative)
            exponent = -exponent;
    }
    // Any text left over fails the whole parse, so "4.5V" is rejected.
    if (i != text.size())
        return false;
    // Each fraction digit lowers the power by one: "0.45" gives digits "045" with power −2.
    number.power = int(exponent) - fractionDigits;
    return true;
}

bool IsZero(const QString &digits)
{
    // An empty string counts as zero.
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

// Whole numbers as the toolkit reads them: an optional sign and decimal digits,
// within the 32-bit range.
bool ParseWhole(const QString &text, qint64 &value)
{
    // Unlike ParseDecimal this does not trim, so " 5" is no number.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return false;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i]))
            return false;
        magnitude = 10 * magnitude + text[i].digitValue();
        // Stopping once past 2^31 keeps long inputs from overflowing qint64. 2^31 itself is
        // allowed so that "-2147483648" can pass.
        if (magnitude > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    value = negative ? -magnitude : magnitude;
    // "2147483648" fails here, while "-2147483648" passes.
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}
}

QString BatteryLimitToText(quint8 tenths, const QLocale &locale)
{
    // The byte 45 gives "4" plus the locale's decimal point plus "5".
    return QString::number(tenths / 10) + locale.decimalPoint() + QString::number(tenths % 10);
}

ParseResult TextToBatteryLimit(const QString &text, const QLocale &locale, quint8 &tenths)
{
    const QString separator = locale.decimalPoint();
    DecimalNumber number;
    // A locale whose decimal point is more than one character makes every text NotANumber.
    if (separator.size() != 1 || !ParseDecimal(text, separator.at(0), number))
        return ParseResult::NotANumber;
    // Zero in any form, "-0" and "0e5" included, is accepted before the sign is checked.
    if (IsZero(number.digits)) {
        tenths = 0;
        return ParseResult::Ok;
    }
    if (number.negative)
        return ParseResult::OutOfRange;
    // Tenths = digits x 10^(power + 1): whole part and whether anything is cut off.
    const int shift = number.power + 1;
    QString whole;
    bool cutOff = false;
    if (shift >= 0) {
        // A nonzero value scaled by 10^4 or more is at least 10000 tenths, which is past any
        // two-digit result, so it is rejected before padding.
        if (shift > 3)
            return ParseResult::OutOfRange;
        whole = number.digits + QString(shift, QLatin1Char('0'));
    } else {
        const qsizetype keep = number.digits.size() + shift;
        // Digits below a tenth are dropped rather than rounded: "5.97" keeps "59" and cuts "7".
        // "4e-3" has keep −1, so nothing is kept and the whole value is cut off, giving 0 tenths.
        whole = keep > 0 ? number.digits.left(keep) : QString();
        cutOff = !IsZero(keep > 0 ? number.digits.mid(keep) : number.digits);
    }
    // Leading zeros are stripped so that the size check counts only significant digits: "0045"
    // becomes "45".
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Three significant digits mean at least 100 tenths, which is past the limit.
    if (whole.size() > 2)
        return ParseResult::OutOfRange;
    const int value = whole.isEmpty() ? 0 : whole.toInt();
    // "6.0" is accepted, but "6.05" keeps 60 with a cut-off part and is refused, while "5.97" is
    // accepted as 59.
    if (value > 60 || (value == 60 && cutOff))
        return ParseResult::OutOfRange;
    tenths = quint8(value);
    return ParseResult::Ok;
}

ParseResult TextToWholeNumber(const QString &text, int limit, int &value)
{
    qint64 number = 0;
    if (!ParseWhole(text, number))
        return ParseResult::NotANumber;
    // Negative numbers count as out of range, not as no number.
    if (number < 0 || number > limit)
        return ParseResult::OutOfRange;
    value = int(number);
    return ParseResult::Ok;
}

qint64 WholeNumberOrZero(const QString &text)
{
    qint64 number = 0;
    // A text that is no number gives 0, but a negative number is returned as it is, so the caller
    // can refuse it.
    return ParseWhole(text, number) ? number : 0;
}

QString ScheduleByteToText(quint8 value)
{
    // Pads to two digits: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}
