// Any 256 bytes shown the way the window shows a configuration: every field
// turned into its text, its list row and back, without widgets. The list rows
// come from the shipped value file.
#include "CodeList.h"
#include "Fields.h"
#include "FuzzSupport.h"
#include "KelmData.h"
#include "KelmIni.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

// Built with their ListLimit values and filled once by ShippedLists.
struct Lists {
    CodeList alarmTypes { ListLimit::AlarmType };
    CodeList doorMatSensorTypes { ListLimit::DoorMatSensorType };
    CodeList regions { ListLimit::DaylightSaving };
};

const Lists &ShippedLists()
{
    // Built lazily once per process, so every fuzz input reuses the same lists. Each FillList must
    // add at least one row, or the run stops before any input is checked.
    static const Lists lists = [] {
        Lists l;
        KelmIni ini;
        ini.SetPath(QStringLiteral(KELM_SOURCE_DIR "/src/resources/Values.i"));
        FuzzSupport::RecordingList control;
        FUZZ_CHECK(ini.FillList(control, QStringLiteral("AlarmType"), l.alarmTypes) > 0);
        FUZZ_CHECK(ini.FillList(control, QStringLiteral("DoorMatSensorType"), l.doorMatSensorTypes) > 0);
        FUZZ_CHECK(ini.FillList(control, QStringLiteral("DaylightSaving"), l.regions) > 0);
        return l;
    }();
    return lists;
}

// Maps a field's list to the shipped list it uses. ValueList::None gives nullptr, which CheckField
// rejects for list-coded fields.
const CodeList *ListOf(ValueList list)
{
    switch (list) {
    case ValueList::AlarmTypes:
        return &ShippedLists().alarmTypes;
    case ValueList::DoorMatSensorTypes:
        return &ShippedLists().doorMatSensorTypes;
    case ValueList::DaylightSavingRegions:
        return &ShippedLists().regions;
    case ValueList::None:
        break;
    }
    return nullptr;
}

// Each field is checked three ways. Its bytes must lie inside the image. Reading its number and
// writing it back must leave the image byte for byte the same. Its display text must parse back to
// the stored value, depending on how the field is encoded.
void CheckField(const ImageBuffer &image, const FieldInfo &field, const QLocale &locale)
{
    FUZZ_CHECK(field.address >= 0 && field.address + field.width <= ImageSize);
    const QString text = Fields::DisplayText(image, field, locale);
    const quint32 number = Fields::ReadNumber(image, field);

    ImageBuffer copy = image;
    Fields::WriteNumber(copy, field, number);
    FUZZ_CHECK(copy == image);

    switch (field.encoding) {
    case FieldEncoding::RadioCode: {
        quint8 high = 0;
        quint8 low = 0;
        KelmData::TextToRadioCode(text, high, low);
        // The text must give back both stored bytes, the one at the field's address and the one
        // after it.
        FUZZ_CHECK(high == image[field.address] && low == image[field.address + 1]);
        break;
    }
    case FieldEncoding::Byte:
    case FieldEncoding::Word: {
        int value = -1;
        // For example, with a limit of 99 a stored 120 must parse as OutOfRange rather than being
        // clamped. A stored 42 must parse as Ok with value 42.
        const auto parsed = FieldValues::TextToWholeNumber(text, field.limit, value);
        // The window takes the value back exactly when it is within the limit.
        if (number <= quint32(field.limit))
            FUZZ_CHECK(parsed == FieldValues::ParseResult::Ok && quint32(value) == number);
        else
            FUZZ_CHECK(parsed == FieldValues::ParseResult::OutOfRange);
        break;
    }
    case FieldEncoding::Tenths: {
        quint8 tenths = 0;
        // The text is parsed in the same locale that produced it. Under Swedish the decimal
        // separator is a comma, and under the C locale it is a point.
        const auto parsed = FieldValues::TextToBatteryLimit(text, locale, tenths);
        if (number <= quint32(field.limit))
            FUZZ_CHECK(parsed == FieldValues::ParseResult::Ok && tenths == number);
        else
            FUZZ_CHECK(parsed == FieldValues::ParseResult::OutOfRange);
        break;
    }
    case FieldEncoding::ScheduleTime:
        // Text that is not a whole number must count as zero. This equality then also holds for
        // bytes whose display text is not a number.
        FUZZ_CHECK(FieldValues::WholeNumberOrZero(text) == image[field.address]);
        break;
    case FieldEncoding::ListCode: {
        const CodeList *codes = ListOf(field.list);
        FUZZ_CHECK(codes != nullptr);
        // A row of -1 means the code is not in the list. Any other row must map back to the same
        // code.
        const int row = codes->RowOfCode(image[field.address]);
        FUZZ_CHECK(row >= -1 && row < codes->Count());
        if (row >= 0)
            FUZZ_CHECK(codes->CodeOfRow(row) == image[field.address]);
        break;
    }
    case FieldEncoding::ProgramVersion:
        // Every version text is eight characters long, whatever the bytes hold.
        FUZZ_CHECK(text.size() == 8);
        break;
    case FieldEncoding::ClockStamp: {
        const QDateTime clock = KelmData::UnitClock(image);
        if (clock.isValid()) {
            // The year byte counts from 2000, and the day-of-year word counts from 0. For example,
            // a word of 0 is 1 January, so dayOfYear() - 1 == 0.
            FUZZ_CHECK(clock.date().year() == 2000 + image[Addr::ClockYear]);
            FUZZ_CHECK(clock.date().dayOfYear() - 1 == KelmData::ReadWord(image, Addr::ClockDayOfYear));
            FUZZ_CHECK(clock.time().hour() == image[Addr::ClockHour]);
        } else {
            // A clock the bytes cannot form is shown as "---".
            FUZZ_CHECK(text == QLatin1String("---"));
        }
        break;
    }
    case FieldEncoding::ProductionDate: {
        const QDate date = KelmData::ProductionDate(image);
        FUZZ_CHECK(!date.isValid() || date.year() >= 2000);
        break;
    }
    case FieldEncoding::Flag:
    case FieldEncoding::SerialNumber:
    case FieldEncoding::Hidden:
        break;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ImageBuffer image {};
    // Short inputs leave the rest of the image zero, and bytes past ImageSize are ignored. Every
    // input therefore becomes a full image.
    std::memcpy(image.data(), data, std::min<size_t>(size, ImageSize));

    // The locales are built once, and each field is checked under both.
    static const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    static const QLocale c = QLocale::c();
    for (const FieldInfo &field : Fields::All()) {
        CheckField(image, field, swedish);
        CheckField(image, field, c);
        // Its result is unused. The call is only there to run the code on any field.
        Fields::FieldName(field);
    }
    FUZZ_CHECK(Fields::StepsIn().size() <= Fields::All().size());

    // The image checks the read and write commands make.
    const bool crcGood = KelmData::CheckImageCrc(image);
    ImageBuffer sealed = image;
    // sealed still holds the old CRC byte when its CRC is computed. The check on the next line
    // passes only if ImageCrc leaves that byte out.
    sealed[Addr::Crc] = KelmData::ImageCrc(sealed);
    FUZZ_CHECK(KelmData::CheckImageCrc(sealed));
    // The stored CRC is good exactly when it equals the freshly computed one.
    FUZZ_CHECK(crcGood == (sealed[Addr::Crc] == image[Addr::Crc]));
    KelmData::ProgramVersionNumber(image);
    KelmData::SerialNumber(image);
    return 0;
}
