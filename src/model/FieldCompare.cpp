#include "FieldCompare.h"

#include "KelmData.h"
#include "TextTable.h"
#include "WritePlan.h"

#include <algorithm>

namespace FieldCompare {

namespace {
bool ShownByAField(int address)
{
    const std::span<const FieldInfo> fields = Fields::All();
    return std::any_of(fields.begin(), fields.end(), [address](const FieldInfo &field) {
        return address >= field.address && address < field.address + field.width;
    });
}

// Bytes a write makes new whatever the configuration holds.
bool RenewedByWrite(int address)
{
    return address == Addr::Crc || (address >= Addr::DstBlockFirst && address <= Addr::DstBlockLast)
        || (address >= Addr::ClockStampFirst && address <= Addr::ClockStampLast);
}
}

namespace {
// The schedule's hour and minute share their row's label; the comparison
// names each on its own.
QString Label(const FieldInfo &field)
{
    const QString name = Fields::FieldName(field);
    if (field.encoding != FieldEncoding::ScheduleTime)
        return name;
    const bool hour = QLatin1String(field.name).endsWith(QLatin1String("Hour"));
    return name + QStringLiteral(" : ") + TextTable::Text(hour ? 11732 : 11733);
}

// The field's bytes in decimal, "(2)" or "(26 1)": shown after a text that
// is alike on both sides although the bytes are not.
QString BytesText(const ImageBuffer &image, const FieldInfo &field)
{
    QStringList bytes;
    for (int i = 0; i < field.width; ++i)
        bytes << QString::number(image[field.address + i]);
    return QStringLiteral(" (") + bytes.join(QLatin1Char(' ')) + QLatin1Char(')');
}
}

std::vector<FieldDifference> Differences(const ImageBuffer &ours, const ImageBuffer &unit, const FieldLists &lists,
                                         const QLocale &locale)
{
    const WritePlan plan = WritePlan::Make(ours, unit, WritePlan::Mode::Configure, false);
    std::vector<FieldShown> ourFields;
    std::vector<FieldShown> plannedFields;
    std::vector<FieldShown> unitFields;
    FieldForm::Decode(ours, Origin::Opened, lists, locale, ourFields);
    FieldForm::Decode(plan.image, Origin::Opened, lists, locale, plannedFields);
    FieldForm::Decode(unit, Origin::Opened, lists, locale, unitFields);
    std::vector<FieldDifference> differences;
    for (const FieldShown &our : ourFields) {
        const FieldInfo &field = *our.field;
        if (field.encoding == FieldEncoding::ClockStamp)
            continue;
        // A field the write sends is compared as it would be sent; one it
        // leaves is listed as the configuration holds it.
        const bool written = plan.Writes(field.address);
        const ImageBuffer &sent = written ? plan.image : ours;
        const FieldShown *shown = written ? FieldForm::Find(plannedFields, field) : &our;
        const FieldShown *theirs = FieldForm::Find(unitFields, field);
        const QString ourText = shown ? FieldForm::Text(sent, *shown, lists) : QString();
        const QString unitText = theirs ? FieldForm::Text(unit, *theirs, lists) : QString();
        // Two bytes may show alike (a flag of 2 and one of 0) and still differ.
        const bool sameBytes = std::equal(sent.begin() + field.address, sent.begin() + field.address + field.width,
                                          unit.begin() + field.address);
        if (sameBytes && ourText == unitText)
            continue;
        if (ourText == unitText) {
            differences.push_back({&field, Label(field), ourText + BytesText(sent, field),
                                   unitText + BytesText(unit, field), !written});
            continue;
        }
        differences.push_back({&field, Label(field), ourText, unitText, !written});
    }
    for (int address = 0; address < ImageSize; ++address) {
        if (!plan.Writes(address) || RenewedByWrite(address) || ShownByAField(address)
            || plan.image[address] == unit[address])
            continue;
        differences.push_back({nullptr, TextTable::Format(11700, {QString::number(address)}),
                               KelmData::ByteToHexText(plan.image[address]), KelmData::ByteToHexText(unit[address]),
                               false});
    }
    return differences;
}

}
