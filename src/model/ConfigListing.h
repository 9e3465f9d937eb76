#pragma once

#include "ConfigImage.h"
#include "FieldForm.h"
#include "Fields.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

class ValueLists;

// One line of a configuration's listing.
struct ListedField
{
    QString key;       // stable name: the field's name, "Dst1".."Dst16", "DstAdjustMinutes", "Crc"
    QString label;     // the window's label, from the text table
    QString text;      // the value as the window shows it
    qint64 value = 0;  // the bytes as one number (0 for the clock stamp)
    QByteArray bytes;  // the bytes themselves
    int address = 0;
    bool valid = true; // false for a value the window refuses
    const FieldInfo *field = nullptr; // nullptr for the daylight-saving rows and the CRC
};

using DstYear = FieldForm::DstYear;

struct ConfigListing
{
    std::vector<ListedField> fields;
    quint8 storedCrc = 0;
    quint8 computedCrc = 0;
    std::vector<DstYear> dstYears;

    bool CrcMatches() const { return storedCrc == computedCrc; }
    bool AllValid() const;
    const ListedField *Find(const QString &key) const;
};

namespace ConfigCheck {
// What the window makes of a configuration file it opens and then writes to
// the unit: the fields as it shows them, packed with the clock stamped for
// `now` and the daylight-saving block filled for the file's region. The last
// refused field, if any (the image is then left as it was).
std::optional<FieldRefusal> PackForUnit(ImageBuffer &image, const ValueLists &lists, const QDateTime &now);
// The same packing without the clock and the daylight-saving block: what a
// write would put into the fields.
std::optional<FieldRefusal> PackFields(ImageBuffer &image, const ValueLists &lists);
}

namespace ConfigListingText {
// origin: as the window shows a configuration opened from a file (its clock
// as "---") or read from the unit.
ConfigListing List(const ImageBuffer &image, const ValueLists &lists, const QLocale &locale, Origin origin);
// "Label: text" lines; a refused value is marked.
QStringList Lines(const ConfigListing &listing);
QJsonObject Json(const ConfigListing &listing);
// The problems the listing shows, as messages from the text table.
QStringList Problems(const ConfigListing &listing);
// Only those of the fields, the CRC left out.
QStringList FieldProblems(const ConfigListing &listing);
}
