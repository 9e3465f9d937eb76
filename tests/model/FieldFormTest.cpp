/*
 * Tests FieldForm, which turns an image buffer into one shown entry per field (Decode) and packs
 * those entries back into bytes (Encode), checking each value on the way. Both work through a
 * FieldLists, which supplies each list field's codes, row names and INI; the small fixed lists
 * here make each list byte map to a known row. Decode and Encode return a refusal naming the
 * address, the field name and the content, or nothing; Decode still fills an entry for a refused
 * field and marks it invalid. Whether the clock stamp is shown depends on the origin, and DstYears
 * turns the summer-time block into dated start and stop times.
 */
#include "FieldForm.h"
#include "KelmData.h"
#include "KelmIni.h"
#include "TextTable.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

const QLocale Swedish(QLocale::Swedish, QLocale::Sweden);

// Two rows in every list: codes 0 and 5 (alarm types), 0 and 1 (the others).
class TwoRowLists : public FieldLists
{
public:
    TwoRowLists()
    {
        for (qint32 code : {0, 5})
            alarmTypes.Append(code);
        for (qint32 code : {0, 1}) {
            sensors.Append(code);
            regions.Append(code);
        }
    }
    // Alarm-type fields get alarmTypes, door-mat sensor fields get sensors, and every other list
    // field falls through to regions.
    const CodeList &Codes(const FieldInfo &field) const override
    {
        return field.list == ValueList::AlarmTypes ? alarmTypes
            : field.list == ValueList::DoorMatSensorTypes ? sensors
                                                          : regions;
    }
    QString RowName(const FieldInfo &field, int row) const override
    {
        // Gives texts such as the field name followed by "row 1", enough to tell rows apart.
        return QStringLiteral("%1 row %2").arg(QLatin1String(field.name)).arg(row);
    }
    const KelmIni &Ini() const override { return ini; }

    CodeList alarmTypes{ListLimit::AlarmType};
    CodeList sensors{ListLimit::DoorMatSensorType};
    CodeList regions{ListLimit::DaylightSaving};
    KelmIni ini;
};

// Every field within its range and every list code on a row.
ImageBuffer GoodImage()
{
    // DoorClosedAlarmType 5 is row 1 of {0, 5} and DoorMatSensorType 1 is row 1 of {0, 1}; the
    // other list bytes stay 0, which is row 0 of their lists.
    ImageBuffer image{};
    image[Addr::DoorClosedAlarmType] = 5;
    image[Addr::InPassageDelay] = 30;
    KelmData::WriteWord(image, Addr::AutoResetTime, 300);
    // 33 tenths of a volt is shown as "3,3" under Swedish settings.
    image[Addr::BatteryLowLimit] = 33;
    image[Addr::ActivationHour] = 22;
    image[Addr::DoorClosedRadioCode] = 0x1A;
    image[Addr::DoorClosedRadioCode + 1] = 0x2B;
    image[Addr::DoorMatSensorType] = 1;
    // ProductType is set only to show that Encode leaves it alone.
    image[Addr::ProductType] = KelmProductType;
    return image;
}

TEST(FieldForm, WhatIsShownPacksBackToTheSameBytes)
{
    const TwoRowLists lists;
    const ImageBuffer image = GoodImage();
    std::vector<FieldShown> shown;
    ASSERT_FALSE(FieldForm::Decode(image, Origin::Opened, lists, Swedish, shown));
    EXPECT_EQ(FieldForm::Find(shown, *Fields::AtAddress(Addr::BatteryLowLimit))->text, QStringLiteral("3,3"));
    EXPECT_EQ(FieldForm::Find(shown, *Fields::AtAddress(Addr::DoorClosedRadioCode))->text, QStringLiteral("1A2B"));
    EXPECT_EQ(FieldForm::Find(shown, *Fields::AtAddress(Addr::DoorClosedAlarmType))->row, 1);

    ImageBuffer packed{};
    // Packing starts from a zeroed buffer, so any byte Encode does not write stays 0.
    ASSERT_FALSE(FieldForm::Encode(shown, packed, Origin::Saved, lists, Swedish, QDateTime()));
    // Only the fields that take part in the outgoing steps are compared, and the clock stamp is
    // left out.
    for (const FieldInfo *field : Fields::StepsOut()) {
        if (field->encoding == FieldEncoding::ClockStamp)
            continue;
        for (int address = field->address; address < field->address + field->width; ++address)
            EXPECT_EQ(packed[address], image[address]) << field->name;
    }
    // Nothing outside the fields is touched, and no clock without origin 4.
    EXPECT_EQ(packed[Addr::ProductType], 0);
    EXPECT_EQ(packed[Addr::ClockSet], 0);
}

// A value the window refuses fails both ways at the same address, so listing,
// checking and packing a configuration can never disagree about it.
TEST(FieldForm, ARefusedValueFailsOnTheWayInAndOut)
{
    struct Case
    {
        int address;
        int value;
        const char *content;
    };
    // The content is what Encode reports: the text the field holds, or a blank when a list byte
    // matched no row.
    const Case cases[] = {
        {Addr::InPassageDelay, 241, "241"},
        {Addr::AutoResetTime, 3601, "3601"},
        {Addr::BatteryLowLimit, 61, "6,1"},
        {Addr::DoorOpenedAlarmType, 4, " "},
        {Addr::DaylightSavingRegion, 2, " "},
    };
    const TwoRowLists lists;
    for (const Case &c : cases) {
        ImageBuffer image = GoodImage();
        const FieldInfo &field = *Fields::AtAddress(c.address);
        // Two-byte fields are written as a word so that the whole value, not one byte, exceeds the
        // limit.
        if (field.width == 2)
            KelmData::WriteWord(image, c.address, quint16(c.value));
        else
            image[c.address] = quint8(c.value);
        std::vector<FieldShown> shown;
        const std::optional<FieldRefusal> in = FieldForm::Decode(image, Origin::Opened, lists, Swedish, shown);
        ASSERT_TRUE(in) << field.name;
        EXPECT_EQ(in->address, c.address) << field.name;
        EXPECT_EQ(in->field, Fields::FieldName(field));
        // Decode reports the byte at the field's address in decimal, whatever the field's width.
        EXPECT_EQ(in->content, QString::number(image[c.address])) << field.name;
        EXPECT_FALSE(FieldForm::Find(shown, field)->valid);

        // Encode works on a copy of the refused image, so it packs what Decode showed for it.
        ImageBuffer packed = image;
        const std::optional<FieldRefusal> out = FieldForm::Encode(shown, packed, Origin::Saved, lists, Swedish, QDateTime());
        ASSERT_TRUE(out) << field.name;
        EXPECT_EQ(out->address, c.address) << field.name;
        EXPECT_EQ(out->content, QLatin1String(c.content)) << field.name;
        EXPECT_EQ(out->field, in->field);
    }
}

TEST(FieldForm, TheClockIsShownByOrigin)
{
    const TwoRowLists lists;
    ImageBuffer image = GoodImage();
    image[Addr::TimeScheduleEnabled] = 1;
    // Year 25 and zero-based day 88 give 30 March 2025: January and February take 59 days, and 88
    // - 59 = 29 is the thirtieth.
    image[Addr::ClockYear] = 25;
    KelmData::WriteWord(image, Addr::ClockDayOfYear, 88);
    image[Addr::ClockHour] = 14;
    image[Addr::ClockMinute] = 5;
    const FieldInfo &clock = *Fields::AtAddress(Addr::ClockYear);
    const QString dashes = QStringLiteral("---");
    struct Case
    {
        Origin origin;
        bool present;
        QString date;
        QString time;
    };
    // New and Opened show dashes in place of the date and time; only ReadFromUnit shows the stored
    // time, and Saved and WrittenToUnit have no clock entry at all.
    const Case cases[] = {
        {Origin::New, true, dashes, dashes},
        {Origin::Opened, true, dashes, dashes},
        {Origin::ReadFromUnit, true, Swedish.toString(QDate(2025, 3, 30), QLocale::ShortFormat), QStringLiteral("14:05")},
        {Origin::Saved, false, {}, {}},
        {Origin::WrittenToUnit, false, {}, {}},
    };
    for (const Case &c : cases) {
        std::vector<FieldShown> shown;
        FieldForm::Decode(image, c.origin, lists, Swedish, shown);
        const FieldShown *entry = FieldForm::Find(shown, clock);
        ASSERT_EQ(entry != nullptr, c.present) << int(c.origin);
        if (entry) {
            EXPECT_EQ(entry->text, c.date) << int(c.origin);
            EXPECT_EQ(entry->secondText, c.time) << int(c.origin);
        }
    }
}

TEST(FieldForm, SummerTimeDayZeroIsTheFirstOfJanuary)
{
    ImageBuffer image{};
    // The sixteen years run from 2000 + 27, so years[1] is 2028 and years[2] is 2029.
    image[Addr::DstFirstYear] = 27;
    image[Addr::DstAdjustMinutes] = 60;
    image[Addr::DstStartHour] = 2;
    KelmData::WriteWord(image, Addr::DstStartDays, 0);
    KelmData::WriteWord(image, Addr::DstStopDays, 364);
    KelmData::WriteWord(image, Addr::DstStopDays + 2, 365); // 2028 is a leap year: 31 December
    KelmData::WriteWord(image, Addr::DstStopDays + 4, 365); // 2029 is not: no such day
    const std::vector<FieldForm::DstYear> years = FieldForm::DstYears(image);
    ASSERT_EQ(years.size(), 16u);
    // Start day 0 with start hour 2 gives 1 January 2027 at 02:00 in UTC.
    EXPECT_EQ(years[0].start, QDateTime(QDate(2027, 1, 1), QTime(2, 0), Qt::UTC));
    EXPECT_EQ(years[0].stop.date(), QDate(2027, 12, 31));
    EXPECT_EQ(years[1].stop.date(), QDate(2028, 12, 31));
    EXPECT_FALSE(years[2].stop.isValid());

    // With no adjustment, no year has a start or stop time.
    image[Addr::DstAdjustMinutes] = 0;
    for (const FieldForm::DstYear &year : FieldForm::DstYears(image))
        EXPECT_TRUE(!year.start.isValid() && !year.stop.isValid()) << year.year;
}

// The schedule times carry the window's own range check: a byte beyond it is
// marked as refused on the way in (the window's change check refuses it with
// its range message, while the transfer itself goes on), and a text beyond
// it, or a negative one, is not packed.
TEST(FieldForm, ScheduleTimesCarryTheWindowsRangeCheck)
{
    const TwoRowLists lists;
    struct Case
    {
        int address;
        int value;
        bool valid;
    };
    // Hours above 23 and minutes above 59 are invalid, whatever the byte's size.
    const Case cases[] = {
        {Addr::ActivationHour, 23, true},     {Addr::ActivationHour, 24, false},
        {Addr::ActivationHour, 150, false},   {Addr::InactivationHour, 255, false},
        {Addr::ActivationMinute, 59, true},   {Addr::ActivationMinute, 60, false},
        {Addr::InactivationMinute, 255, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.address) + " = " + std::to_string(c.value));
        ImageBuffer image = GoodImage();
        image[c.address] = quint8(c.value);
        std::vector<FieldShown> shown;
        // Decode returns no refusal even for these bytes; only the entry's valid flag records
        // them.
        EXPECT_FALSE(FieldForm::Decode(image, Origin::Opened, lists, Swedish, shown));
        const FieldShown *entry = FieldForm::Find(shown, *Fields::AtAddress(c.address));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->valid, c.valid);

        ImageBuffer packed{};
        const std::optional<FieldRefusal> failed = FieldForm::Encode(shown, packed, Origin::Saved, lists, Swedish, QDateTime());
        // Encode refuses only the invalid cases, and then at the schedule field's own address.
        EXPECT_EQ(failed ? failed->address : -1, c.valid ? -1 : c.address);
        if (c.valid) {
            EXPECT_EQ(packed[c.address], c.value);
        } else if (failed) {
            EXPECT_EQ(failed->content, QString::number(c.value));
            EXPECT_EQ(failed->field, Fields::FieldName(*Fields::AtAddress(c.address)));
        }
    }
    // As the window packs what its fields hold: empty or no number is 0, a pasted negative is refused.
    for (const auto &[text, result] : {std::pair<const char *, int>{"", -1}, {"x", -1}, {"-5", Addr::ActivationHour}}) {
        std::vector<FieldShown> shown;
        FieldForm::Decode(GoodImage(), Origin::Opened, lists, Swedish, shown);
        for (FieldShown &entry : shown) {
            if (entry.field->address == Addr::ActivationHour)
                entry.text = QLatin1String(text);
        }
        ImageBuffer packed{};
        // Starts at 7 so that packing 0 for an empty or non-numeric text can be seen.
        packed[Addr::ActivationHour] = 7;
        const std::optional<FieldRefusal> refused =
            FieldForm::Encode(shown, packed, Origin::Saved, lists, Swedish, QDateTime());
        EXPECT_EQ(refused ? refused->address : -1, result) << text;
        if (result < 0) {
            EXPECT_EQ(packed[Addr::ActivationHour], 0) << text;
        }
    }
}

} // namespace
