#pragma once

#include "CodeList.h"
#include "ConfigImage.h"
#include "Fields.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

class KelmIni;

// What one control of the window holds: the text of an entry field (and of
// edtTime beside edtDate), the state of a check box, or the selected row of a
// drop-down list (-1 for none).
struct FieldShown
{
    const FieldInfo *field = nullptr;
    QString text;
    QString secondText;
    bool checked = false;
    int row = -1;
    // False when the window refuses the field's bytes: the transfer into the
    // window fails on them, or the field's change check refuses the value
    // shown (the schedule times).
    bool valid = true;
};

// The value lists behind the drop-down lists, as whoever shows the fields
// has filled them.
class FieldLists
{
public:
    virtual ~FieldLists() = default;
    virtual const CodeList &Codes(const FieldInfo &field) const = 0;
    // The name a row of the field's list shows.
    virtual QString RowName(const FieldInfo &field, int row) const = 0;
    // "Values.ini", for the region's summer-time rule.
    virtual const KelmIni &Ini() const = 0;
};

// A field a transfer refuses: its name, its address and what it holds (the
// byte's value in decimal on the way into the window, the field's text on
// the way out).
struct FieldRefusal
{
    QString field;
    int address = -1;
    QString content;
};

// The one way between an image and the window's fields: the window moves these
// contents in and out of its controls; the command-line tool lists, checks and
// packs configurations with them.
namespace FieldForm {

// The image as the window shows it, in the order of the transfer into the
// window. origin decides the clock: "---" for a new or opened configuration,
// the unit's clock for one read from the unit, left out (the window keeps
// what it shows) for any other. The last refused field, if any.
std::optional<FieldRefusal> Decode(const ImageBuffer &image, Origin origin, const FieldLists &lists,
                                   const QLocale &locale, std::vector<FieldShown> &shown);

// Packs the contents into the image in the order of the transfer out of the
// window; with Origin::WrittenToUnit it also stamps `now` as the unit's clock
// and fills the summer-time block for the selected region. A refused field
// writes nothing; the last refused field, if any.
std::optional<FieldRefusal> Encode(const std::vector<FieldShown> &shown, ImageBuffer &image, Origin origin,
                                   const FieldLists &lists, const QLocale &locale, const QDateTime &now);

// The unit's clock as edtDate and edtTime show it after a read: "---" in both
// unless the time schedule is on and the stamp is a real date and time.
void UnitClockTexts(const ImageBuffer &image, const QLocale &locale, QString &date, QString &time);

// One field's content as one line's text: "[x]" or "[ ]" for a check box, the
// row's name (or the code when no row carries it), "date time" for the clock.
QString Text(const ImageBuffer &image, const FieldShown &shown, const FieldLists &lists);

const FieldShown *Find(const std::vector<FieldShown> &shown, const FieldInfo &field);

// The summer-time block: for each of its sixteen years, when summer time
// starts and stops (wall-clock times, held in UTC so no local zone shifts
// them). Both are invalid for a block without summer time (no adjustment) and
// a day number beyond its year.
struct DstYear
{
    int year = 0;
    QDateTime start;
    QDateTime stop;
};
std::vector<DstYear> DstYears(const ImageBuffer &image);
// The locale's short date and "hh:mm"; "---" for an invalid time.
QString DateTimeText(const QDateTime &when, const QLocale &locale);

}
