#include "FieldCompare.h"

#include "KelmData.h"

#include <algorithm>

namespace FieldCompare {

bool NotWritten(const FieldInfo &field, const ImageBuffer &unit)
{
    if (field.address == Addr::EquipmentType)
        return KelmData::ProgramVersionNumber(unit) < VersionEquipmentType;
    return field.encoding == FieldEncoding::RadioCode || field.address >= Addr::FactoryAreaFirst;
}

std::vector<FieldDifference> Differences(const ImageBuffer &ours, const ImageBuffer &unit, const FieldLists &lists,
                                         const QLocale &locale)
{
    std::vector<FieldShown> ourFields;
    std::vector<FieldShown> unitFields;
    QString fieldName;
    FieldForm::Decode(ours, OriginOpened, lists, locale, ourFields, fieldName);
    FieldForm::Decode(unit, OriginOpened, lists, locale, unitFields, fieldName);
    std::vector<FieldDifference> differences;
    for (const FieldShown &our : ourFields) {
        const FieldInfo &field = *our.field;
        if (field.encoding == FieldEncoding::ClockStamp)
            continue;
        const FieldShown *theirs = FieldForm::Find(unitFields, field);
        const QString ourText = FieldForm::Text(ours, our, lists);
        const QString unitText = theirs ? FieldForm::Text(unit, *theirs, lists) : QString();
        // Two bytes may show alike (a flag of 2 and one of 0) and still differ.
        const bool sameBytes = std::equal(ours.begin() + field.address, ours.begin() + field.address + field.width,
                                          unit.begin() + field.address);
        if (ourText == unitText && sameBytes)
            continue;
        differences.push_back({&field, Fields::FieldName(field), ourText, unitText, NotWritten(field, unit)});
    }
    return differences;
}

}
