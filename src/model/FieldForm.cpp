/*
 * Moves a configuration image into per-control contents of the window and back, with the field
 * table from Fields deciding the order and the encoding of each field. Decode walks the
 * transfer-in order and builds one FieldShown per field that has a control. Encode walks the
 * transfer-out order, looks each field's content up with Find and packs it into the image. Both
 * keep going past a refused field and report only the last refusal. For Origin::WrittenToUnit,
 * Encode also stamps the clock and fills the summer-time block, which DstYears and DateTimeText
 * later read back as dates.
 */
#include "FieldForm.h"

#include "DstRule.h"
#include "KelmData.h"

#include <QTimeZone>

namespace {
// Decode writes this text into the clock's entry, and Text compares against it to show a single
// "---" rather than joining the date and time parts.
const QString NoValue = QStringLiteral("---");
// The content of a drop-down list without a selection, and of a battery limit
// that is no number, in the refusal message.
const QString NoContent = QStringLiteral(" ");

// The time of a day number of the summer-time block; day 0 is 1 January.
QDateTime DayTime(int year, int dayIndex, int hour, int minute)
{
    const QDate first(year, 1, 1);
    const QTime time(hour, minute);
    // A day beyond the year gives an invalid time, for example day 365 in 2023, which has 365
    // days. So does an hour or minute the byte cannot hold, such as 24 or 60, because QTime is
    // invalid then.
    if (dayIndex >= first.daysInYear() || !time.isValid())
        return QDateTime();
    // Day 59 is 29 February in 2024 but 1 March in 2023, because addDays counts from 1 January of
    // the given year.
    return QDateTime(first.addDays(dayIndex), time, QTimeZone::utc());
}
}

namespace FieldForm {

void UnitClockTexts(const ImageBuffer &image, const QLocale &locale, QString &date, QString &time)
{
    const QDateTime clock = KelmData::UnitClock(image);
    // The clock runs only with the time schedule on.
    if (image[Addr::TimeScheduleEnabled] != 1 || !clock.isValid()) {
        date = NoValue;
        time = NoValue;
        return;
    }
    date = locale.toString(clock.date(), QLocale::ShortFormat);
    // The date follows the locale's short format, while the time is always 24-hour "hh:mm"
    // whatever the locale.
    time = clock.time().toString(QStringLiteral("hh:mm"));
}

std::optional<FieldRefusal> Decode(const ImageBuffer &image, Origin origin, const FieldLists &lists,
                                   const QLocale &locale, std::vector<FieldShown> &shown)
{
    // Each refused field overwrites this, so only the last refusal is returned. Earlier refused
    // fields still get their entry, with valid set to false.
    std::optional<FieldRefusal> result;
    // The vector is cleared so that a reused one holds only this pass's entries, which Find and
    // Encode rely on.
    shown.clear();
    for (const FieldInfo *field : Fields::StepsIn()) {
        const int address = field->address;
        FieldShown entry;
        entry.field = field;
        switch (field->encoding) {
        case FieldEncoding::Flag:
            // Only the byte 1 checks the box; 2 shows unchecked just like 0, and Encode then
            // writes 0.
            entry.checked = image[address] == 1;
            break;
        case FieldEncoding::ListCode:
            entry.row = lists.Codes(*field).RowOfCode(image[address]);
            // A code that no row carries leaves row negative, which is refused only for fields
            // marked checked.
            entry.valid = entry.row >= 0 || !field->checked;
            break;
        case FieldEncoding::Byte:
        case FieldEncoding::Word:
        case FieldEncoding::Tenths: {
            const quint32 value = Fields::ReadNumber(image, *field);
            entry.text = Fields::DisplayText(image, *field, locale);
            // The raw value is compared with the table's limit. For the battery limit, with limit
            // 60, the byte 61 shows "6.1" and is refused.
            entry.valid = !field->checked || value <= quint32(field->limit);
            break;
        }
        case FieldEncoding::ClockStamp:
            if (origin == Origin::New || origin == Origin::Opened) {
                entry.text = NoValue;
                entry.secondText = NoValue;
            } else if (origin == Origin::ReadFromUnit) {
                UnitClockTexts(image, locale, entry.text, entry.secondText);
            } else {
                // For any other origin the clock gets no entry, so Find returns nothing for it and
                // the window keeps its own date and time.
                continue;
            }
            break;
        case FieldEncoding::ScheduleTime:
            entry.text = Fields::DisplayText(image, *field, locale);
            // The field's change check refuses it with its own range message
            // as it is shown; the transfer itself goes on.
            entry.valid = image[address] <= field->limit;
            shown.push_back(entry);
            // This skips the refusal below: an hour byte of 24 shows "24" with valid false, but
            // Decode still returns no refusal for it.
            continue;
        case FieldEncoding::RadioCode:
        case FieldEncoding::ProductionDate:
        case FieldEncoding::ProgramVersion:
        case FieldEncoding::SerialNumber:
            entry.text = Fields::DisplayText(image, *field, locale);
            break;
        case FieldEncoding::Hidden:
            // Fields without a control get no entry at all.
            continue;
        }
        if (!entry.valid)
            result = FieldRefusal{Fields::FieldName(*field), address, QString::number(image[address])};
        shown.push_back(entry);
    }
    return result;
}

// Matches by pointer, which works because every entry points into the one static field table.
// Returns nullptr for fields Decode left out, such as hidden fields or the clock.
const FieldShown *Find(const std::vector<FieldShown> &shown, const FieldInfo &field)
{
    for (const FieldShown &entry : shown) {
        if (entry.field == &field)
            return &entry;
    }
    return nullptr;
}

std::optional<FieldRefusal> Encode(const std::vector<FieldShown> &shown, ImageBuffer &image, Origin origin,
                                   const FieldLists &lists, const QLocale &locale, const QDateTime &now)
{
    std::optional<FieldRefusal> result;
    // A refused field leaves its image bytes as they were, and a later refusal replaces an earlier
    // one.
    const auto fail = [&](const FieldInfo &field, const QString &content) {
        result = FieldRefusal{Fields::FieldName(field), field.address, content};
    };
    // A field missing from shown packs from this default entry: a flag writes 0, a list is
    // refused, and a number is refused as empty text. The entry outlives the loop, so the
    // references the lambda returns stay valid.
    const FieldShown none;
    const auto contentOf = [&](const FieldInfo &field) -> const FieldShown & {
        const FieldShown *entry = Find(shown, field);
        return entry ? *entry : none;
    };
    for (const FieldInfo *field : Fields::StepsOut()) {
        const int address = field->address;
        const FieldShown &entry = contentOf(*field);
        switch (field->encoding) {
        case FieldEncoding::Flag:
            image[address] = entry.checked ? 1 : 0;
            break;
        case FieldEncoding::RadioCode:
            KelmData::TextToRadioCode(entry.text, image[address], image[address + 1]);
            break;
        case FieldEncoding::ListCode:
            if (entry.row < 0)
                fail(*field, NoContent);
            else
                image[address] = quint8(lists.Codes(*field).CodeOfRow(entry.row));
            break;
        case FieldEncoding::Byte:
        case FieldEncoding::Word: {
            int value = 0;
            // With OutPassageDelay (limit 240), "241" gives OutOfRange and "abc" gives NotANumber.
            // Both are refused with the typed text as content.
            if (FieldValues::TextToWholeNumber(entry.text, field->limit, value) != FieldValues::ParseResult::Ok)
                fail(*field, entry.text);
            else
                Fields::WriteNumber(image, *field, quint32(value));
            break;
        }
        case FieldEncoding::Tenths: {
            quint8 tenths = 0;
            // A number over the limit is refused with its text, while a text that is no number is
            // refused with NoContent instead.
            switch (FieldValues::TextToBatteryLimit(entry.text, locale, tenths)) {
            case FieldValues::ParseResult::Ok:
                image[address] = tenths;
                break;
            case FieldValues::ParseResult::OutOfRange:
                fail(*field, entry.text);
                break;
            case FieldValues::ParseResult::NotANumber:
                fail(*field, NoContent);
                break;
            }
            break;
        }
        case FieldEncoding::ScheduleTime: {
            // A text that is no number packs as 0, as the window always has;
            // a number beyond the limit is what the change check refuses, and
            // a pasted negative one is left for the packing to refuse.
            const qint64 value = FieldValues::WholeNumberOrZero(entry.text);
            // "ab" packs as 0, "-3" is refused, and "24" for an hour (limit 23) is refused.
            if (value < 0 || value > field->limit)
                fail(*field, entry.text);
            else
                image[address] = quint8(value);
            break;
        }
        case FieldEncoding::ClockStamp:
            if (origin == Origin::WrittenToUnit) {
                const QDateTime stamped = KelmData::StampClock(image, now);
                const FieldInfo &region = *Fields::AtAddress(Addr::DaylightSavingRegion);
                // The region's row comes from the window's content, not from the image byte,
                // because the region is packed later in the transfer-out order. The stamped year
                // picks the years the block covers.
                FillDstBlock(image, lists.Ini(), lists.Codes(region), contentOf(region).row, stamped.date().year());
            }
            break;
        case FieldEncoding::ProductionDate:
        case FieldEncoding::ProgramVersion:
        case FieldEncoding::SerialNumber:
        case FieldEncoding::Hidden:
            // Read-only and hidden bytes are never packed, so the image keeps whatever it already
            // held there.
            break;
        }
    }
    return result;
}

QString Text(const ImageBuffer &image, const FieldShown &shown, const FieldLists &lists)
{
    const FieldInfo &field = *shown.field;
    switch (field.encoding) {
    case FieldEncoding::Flag:
        return shown.checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    case FieldEncoding::ListCode:
        // A code that no row carries is shown as the byte in decimal.
        return shown.row >= 0 ? lists.RowName(field, shown.row) : QString::number(image[field.address]);
    case FieldEncoding::ClockStamp:
        return shown.text == NoValue ? NoValue : shown.text + QLatin1Char(' ') + shown.secondText;
    default:
        return shown.text;
    }
}

std::vector<DstYear> DstYears(const ImageBuffer &image)
{
    std::vector<DstYear> years;
    // The block stores its first year as an offset from 2000: the byte 24 gives the years 2024
    // onwards.
    const int firstYear = 2000 + image[Addr::DstFirstYear];
    // With no adjustment, start and stop keep their default invalid value for every year.
    const bool summerTime = image[Addr::DstAdjustMinutes] != 0;
    for (int i = 0; i < Addr::DstYearCount; ++i) {
        DstYear year;
        year.year = firstYear + i;
        if (summerTime) {
            // Year i's day number is the 16-bit word at the table's start plus 2·i. The hour and
            // minute are shared by all years.
            year.start = DayTime(year.year, KelmData::ReadWord(image, Addr::DstStartDays + 2 * i),
                                 image[Addr::DstStartHour], image[Addr::DstStartMinute]);
            year.stop = DayTime(year.year, KelmData::ReadWord(image, Addr::DstStopDays + 2 * i),
                                image[Addr::DstStopHour], image[Addr::DstStopMinute]);
        }
        years.push_back(year);
    }
    return years;
}

QString DateTimeText(const QDateTime &when, const QLocale &locale)
{
    if (!when.isValid())
        return NoValue;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + when.time().toString(QStringLiteral("hh:mm"));
}

}
