/*
 * Builds a listing of a configuration image and renders it as labelled lines, a JSON object and
 * problem messages; it also packs an image the way the window would before saving or writing. List
 * decodes the image once with FieldForm::Decode and walks Fields::All() in order, splicing the
 * daylight-saving rows and a CRC row in where those fields sit. Lines, Json and Problems only read
 * the finished ConfigListing; Json calls Problems, which starts from FieldProblems and adds the
 * CRC mismatch.
 */
#include "ConfigListing.h"

#include "DstRule.h"
#include "KelmData.h"
#include "TextTable.h"
#include "ValueLists.h"

#include <QJsonArray>

#include <algorithm>

namespace {
// Text of a daylight-saving year with neither start nor stop; Lines compares against it to drop
// such rows, so both must use this constant.
const QString NoValue = QStringLiteral("---");

QString HexByte(quint8 value)
{
    return KelmData::ByteToHexText(value);
}

QString IsoText(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-ddTHH:mm")) : QString();
}

// List must fill dstYears before calling. Each year row carries five bytes: its two start-day
// bytes, its two stop-day bytes and the shared first-year byte; for i = 0 those are addresses 112,
// 113, 144, 145 and 111. Rows keep valid = true and field = nullptr, which keeps them out of
// FieldProblems and the JSON fields object.
void AddDstRows(ConfigListing &listing, const ImageBuffer &image, const QLocale &locale)
{
    ListedField adjust;
    adjust.key = QStringLiteral("DstAdjustMinutes");
    adjust.label = TextTable::Text(11652);
    adjust.address = Addr::DstAdjustMinutes;
    adjust.value = image[Addr::DstAdjustMinutes];
    adjust.text = QString::number(adjust.value);
    adjust.bytes = QByteArray(1, char(image[Addr::DstAdjustMinutes]));
    listing.fields.push_back(adjust);

    for (int i = 0; i < int(listing.dstYears.size()); ++i) {
        const DstYear &year = listing.dstYears[i];
        ListedField row;
        row.key = QStringLiteral("Dst%1").arg(i + 1);
        row.label = TextTable::Format(11651, {QString::number(year.year)});
        row.address = Addr::DstStartDays + 2 * i;
        row.text = year.start.isValid() || year.stop.isValid()
            ? FieldForm::DateTimeText(year.start, locale) + QStringLiteral(" - ")
                + FieldForm::DateTimeText(year.stop, locale)
            : NoValue;
        for (const int address : {Addr::DstStartDays + 2 * i, Addr::DstStopDays + 2 * i}) {
            row.bytes.append(char(image[address]));
            row.bytes.append(char(image[address + 1]));
        }
        row.bytes.append(char(image[Addr::DstFirstYear]));
        listing.fields.push_back(row);
    }
}
}

// The CRC row's valid already equals CrcMatches; the daylight-saving rows never make this false.
bool ConfigListing::AllValid() const
{
    return CrcMatches()
        && std::all_of(fields.begin(), fields.end(), [](const ListedField &field) { return field.valid; });
}

// The pointer points into fields and becomes invalid once that vector grows or the listing is
// destroyed.
const ListedField *ConfigListing::Find(const QString &key) const
{
    for (const ListedField &field : fields) {
        if (field.key == key)
            return &field;
    }
    return nullptr;
}

namespace ConfigCheck {

namespace {
// Decodes as if opened from a file, whatever origin the packing is for, then encodes the shown
// values into a copy. The copy replaces the image only when no field is refused, so a refusal
// leaves the caller's bytes untouched.
std::optional<FieldRefusal> Pack(ImageBuffer &image, const ValueLists &lists, Origin origin, const QDateTime &now)
{
    std::vector<FieldShown> shown;
    FieldForm::Decode(image, Origin::Opened, lists, QLocale(), shown);
    ImageBuffer packed = image;
    const std::optional<FieldRefusal> refused = FieldForm::Encode(shown, packed, origin, lists, QLocale(), now);
    if (!refused)
        image = packed;
    return refused;
}
}

std::optional<FieldRefusal> PackForUnit(ImageBuffer &image, const ValueLists &lists, const QDateTime &now)
{
    return Pack(image, lists, Origin::WrittenToUnit, now);
}

std::optional<FieldRefusal> PackFields(ImageBuffer &image, const ValueLists &lists)
{
    return Pack(image, lists, Origin::Saved, QDateTime());
}

}

namespace ConfigListingText {

ConfigListing List(const ImageBuffer &image, const ValueLists &lists, const QLocale &locale, Origin origin)
{
    ConfigListing listing;
    listing.storedCrc = image[Addr::Crc];
    listing.computedCrc = KelmData::ImageCrc(image);
    listing.dstYears = FieldForm::DstYears(image);
    std::vector<FieldShown> shown;
    FieldForm::Decode(image, origin, lists, locale, shown);
    // The field table's order is the listing's order; the DstAdjustMinutes field stands for the
    // whole daylight-saving block, and the Crc field gets a row built here rather than from the
    // decoded form.
    for (const FieldInfo &field : Fields::All()) {
        if (field.address == Addr::DstAdjustMinutes) {
            AddDstRows(listing, image, locale);
            continue;
        }
        if (field.address == Addr::Crc) {
            ListedField crc;
            crc.key = QStringLiteral("Crc");
            crc.label = TextTable::Text(11653);
            crc.address = Addr::Crc;
            crc.value = listing.storedCrc;
            crc.text = HexByte(listing.storedCrc);
            crc.bytes = QByteArray(1, char(listing.storedCrc));
            crc.valid = listing.CrcMatches();
            listing.fields.push_back(crc);
            continue;
        }
        const FieldShown *content = FieldForm::Find(shown, field);
        if (field.labelText == 0 || !content)
            continue;
        ListedField entry;
        entry.key = QString::fromLatin1(field.name);
        entry.label = Fields::FieldName(field);
        entry.text = FieldForm::Text(image, *content, lists);
        // Only fields up to four bytes wide are read as one number; wider ones list 0.
        entry.value = field.width <= 4 ? qint64(Fields::ReadNumber(image, field)) : 0;
        entry.address = field.address;
        // Width bytes copied straight from the image at the field's address; FieldProblems later
        // quotes the first of them.
        entry.bytes = QByteArray(reinterpret_cast<const char *>(image.data()) + field.address, field.width);
        entry.valid = content->valid;
        entry.field = &field;
        listing.fields.push_back(entry);
    }
    return listing;
}

QStringList Lines(const ConfigListing &listing)
{
    QStringList lines;
    const auto &fields = listing.fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const ListedField &entry = fields[i];
        // Years without summer time say nothing worth a line each.
        if (entry.key.startsWith(QLatin1String("Dst")) && !entry.field && entry.text == NoValue)
            continue;
        QString text = entry.text;
        bool valid = entry.valid;
        // Hour and minute of one schedule time share a label: one line "hh:mm".
        if (entry.field && entry.field->encoding == FieldEncoding::ScheduleTime && i + 1 < fields.size()
            && fields[i + 1].field && fields[i + 1].field->encoding == FieldEncoding::ScheduleTime
            && fields[i + 1].label == entry.label) {
            ++i;
            text += QLatin1Char(':') + fields[i].text;
            valid = valid && fields[i].valid;
        }
        QString line = entry.label + QStringLiteral(": ") + text;
        if (!valid)
            line += QStringLiteral("  [") + TextTable::Text(11655) + QLatin1Char(']');
        lines << line;
    }
    return lines;
}

QJsonObject Json(const ConfigListing &listing)
{
    QJsonObject fields;
    for (const ListedField &entry : listing.fields) {
        // Field-less entries, the daylight-saving rows and the CRC, have their own objects below.
        if (!entry.field)
            continue;
        fields.insert(entry.key, QJsonObject{
                                     {QStringLiteral("label"), entry.label},
                                     {QStringLiteral("text"), entry.text},
                                     {QStringLiteral("value"), entry.value},
                                     {QStringLiteral("address"), entry.address},
                                     {QStringLiteral("valid"), entry.valid},
                                 });
    }
    QJsonArray years;
    for (const DstYear &year : listing.dstYears) {
        years.append(QJsonObject{
            {QStringLiteral("year"), year.year},
            {QStringLiteral("start"), IsoText(year.start)},
            {QStringLiteral("stop"), IsoText(year.stop)},
        });
    }
    // Looked up by key because the adjustment row has no FieldInfo; 0 is written when the listing
    // lacks it.
    const ListedField *adjust = listing.Find(QStringLiteral("DstAdjustMinutes"));
    return QJsonObject{
        {QStringLiteral("valid"), listing.AllValid()},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("crc"), QJsonObject{
                                    {QStringLiteral("stored"), listing.storedCrc},
                                    {QStringLiteral("computed"), listing.computedCrc},
                                    {QStringLiteral("matches"), listing.CrcMatches()},
                                }},
        {QStringLiteral("daylightSaving"), QJsonObject{
                                               {QStringLiteral("adjustMinutes"), adjust ? adjust->value : 0},
                                               {QStringLiteral("years"), years},
                                           }},
        {QStringLiteral("problems"), QJsonArray::fromStringList(Problems(listing))},
    };
}

QStringList FieldProblems(const ConfigListing &listing)
{
    QStringList problems;
    for (const ListedField &entry : listing.fields) {
        // Field-less rows are skipped, so a CRC mismatch shows up only in Problems.
        if (entry.valid || !entry.field)
            continue;
        // Only the byte at the field's lowest address is quoted, so a two-byte value shows its
        // high byte.
        problems << TextTable::Format(11418, {entry.label, QString::number(entry.address),
                                              QString::number(quint8(entry.bytes.at(0)))});
    }
    return problems;
}

QStringList Problems(const ConfigListing &listing)
{
    QStringList problems = FieldProblems(listing);
    if (!listing.CrcMatches())
        problems << TextTable::Format(11654, {HexByte(listing.storedCrc), HexByte(listing.computedCrc)});
    return problems;
}

}
