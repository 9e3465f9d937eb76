#include "FieldCompare.h"

#include "KelmData.h"
#include "TextTable.h"

#include <algorithm>

namespace FieldCompare {

bool NotWritten(const FieldInfo &field, const ImageBuffer &unit)
{
    if (field.address == Addr::EquipmentType)
        return KelmData::ProgramVersionNumber(unit) < VersionEquipmentType;
    return field.encoding == FieldEncoding::RadioCode || field.address >= Addr::FactoryAreaFirst;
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
        if (sameBytes && ourText == unitText)
            continue;
        if (ourText == unitText) {
            differences.push_back({&field, Label(field), ourText + BytesText(ours, field),
                                   unitText + BytesText(unit, field), NotWritten(field, unit)});
            continue;
        }
        differences.push_back({&field, Label(field), ourText, unitText, NotWritten(field, unit)});
    }
    return differences;
}

}
