#pragma once

#include "ConfigImage.h"
#include "FieldForm.h"

#include <QLocale>
#include <QString>

#include <vector>

// One field that differs between a configuration and the unit.
struct FieldDifference
{
    const FieldInfo *field = nullptr; // nullptr for a byte that no field shows
    QString label;      // the window's label ("Adress 16" for such a byte)
    QString ours;       // the configuration's value as the window shows it
    QString unit;       // the unit's value, shown the same way
    bool notWritten = false; // Write To Device leaves the unit's own value
};

namespace FieldCompare {
// What Write To Device would change in the unit, from the write's own plan
// for this unit (WritePlan): every field the window shows whose value or
// bytes differ, in the window's order, those the write leaves marked as not
// written; then every other byte the write would change (a version-1 unit's
// copies of the door's alarm settings). The clock stamp, the summer-time
// tables and the CRC are left out: a write makes them new.
std::vector<FieldDifference> Differences(const ImageBuffer &ours, const ImageBuffer &unit, const FieldLists &lists,
                                         const QLocale &locale);
}
