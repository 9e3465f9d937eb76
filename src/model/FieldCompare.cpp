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

std::vector<FieldDifference> Differences(const ImageBuffer &ours, const ImageBuffer &unit, const FieldLists &lists,
                                         const QLocale &locale)
{
    const WritePlan plan = WritePlan::Make(ours, unit, WritePlan::Mode::Configure, false);
    std::vector<FieldShown> ourFields;
    std::vector<FieldShown> plannedFields;
    std::vector<FieldShown> unitFields;
    QString fieldName;
    FieldForm::Decode(ours, OriginOpened, lists, locale, ourFields, fieldName);
    FieldForm::Decode(plan.image, OriginOpened, lists, locale, plannedFields, fieldName);
    FieldForm::Decode(unit, OriginOpened, lists, locale, unitFields, fieldName);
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
        if (ourText == unitText && sameBytes)
            continue;
        differences.push_back({&field, Fields::FieldName(field), ourText, unitText, !written});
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
