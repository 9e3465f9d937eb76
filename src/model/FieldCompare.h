#pragma once

#include "ConfigImage.h"
#include "FieldForm.h"

#include <QLocale>
#include <QString>

#include <vector>

// One field that differs between a configuration and the unit.
struct FieldDifference
{
    const FieldInfo *field = nullptr;
    QString label;      // the window's label
    QString ours;       // the configuration's value as the window shows it
    QString unit;       // the unit's value, shown the same way
    bool notWritten = false; // Write To Device leaves the unit's own value
};

namespace FieldCompare {
// Every field the window shows whose shown value or bytes differ between a
// packed configuration and the unit's image, in the window's order. The
// clock stamp and the summer-time tables are left out: a write makes them new.
std::vector<FieldDifference> Differences(const ImageBuffer &ours, const ImageBuffer &unit, const FieldLists &lists,
                                         const QLocale &locale);
// True when Write To Device to this unit does not write the field: the radio
// codes, the factory area, and byte 0 for a unit before program version 2.8.
bool NotWritten(const FieldInfo &field, const ImageBuffer &unit);
}
