/*
 * Reads daylight-saving rules, turns them into days of the year, fills the image's daylight-saving
 * block and describes a rule as text. A rule is eleven integers stored under the region code plus
 * TZ in the KelmIni daylight-saving section; ReadDstRule fetches it and ParseDstRule scans and
 * range-checks it. FillDstBlock and DescribeDstRule both map a list row to a region code and
 * compute dates with RuleDayOfYear, so written bytes and shown text agree for one rule and year.
 */
#include "DstRule.h"

#include "CodeList.h"
#include "KelmIni.h"
#include "TextTable.h"

#include <QDate>
#include <QDateTime>

#include <limits>

namespace {

constexpr int RuleFieldCount = 11;

// Only these six ASCII characters count; any other space before a number makes that field fail.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Reads eleven comma-separated integers, each after optional blanks and a
// sign, each comma right after its number; text after the last is ignored.
bool scanFields(const QString &text, qint32 (&fields)[RuleFieldCount])
{
    qsizetype pos = 0;
    const qsizetype size = text.size();
    for (int f = 0; f < RuleFieldCount; ++f) {
        while (pos < size && isBlank(text[pos]))
            ++pos;
        bool negative = false;
        if (pos < size && (text[pos] == u'+' || text[pos] == u'-'))
            negative = text[pos++] == u'-';
        const qsizetype digitsStart = pos;
        qint64 value = 0;
        while (pos < size && text[pos] >= u'0' && text[pos] <= u'9') {
            value = value * 10 + (text[pos++].unicode() - u'0');
            // Checked after each digit, so the value stays within qint32 before the cast.
            if (value > std::numeric_limits<qint32>::max())
                return false;
        }
        if (pos == digitsStart)
            return false;
        fields[f] = qint32(negative ? -value : value);
        if (f + 1 < RuleFieldCount) {
            if (pos >= size || text[pos] != u',')
                return false;
            ++pos;
        }
    }
    return true;
}

bool inRange(qint32 value, qint32 low, qint32 high)
{
    return value >= low && value <= high;
}

// Every field must be one the unit and the description can use: the ordinal
// words exist for occurrences 1..5 only, and a month or weekday out of range
// has no day.
bool isValid(const DstRule &r)
{
    // AdjustMinutes is capped at 255 because FillDstBlock stores it in one byte.
    return inRange(r.StartOccurrence, 1, 5) && inRange(r.StartWeekday, 1, 7)
        && inRange(r.StartMonth, 1, 12) && inRange(r.StartHour, 0, 23)
        && inRange(r.StartMinute, 0, 59) && inRange(r.StopOccurrence, 1, 5)
        && inRange(r.StopWeekday, 1, 7) && inRange(r.StopMonth, 1, 12)
        && inRange(r.StopHour, 0, 23) && inRange(r.StopMinute, 0, 59)
        && inRange(r.AdjustMinutes, 0, 255);
}

// The region code of a list row; 0 (no summer time) when no row is selected.
int regionCodeOfRow(const CodeList &regionCodes, int row)
{
    if (row < 0)
        return 0;
    const qint32 code = regionCodes.CodeOfRow(row);
    return code < 0 ? 0 : code;
}

void putDay(ImageBuffer &image, int address, int dayIndex)
{
    // Big-endian: day index 90 is stored as 0x00 then 0x5A.
    image[address] = quint8((dayIndex >> 8) & 0xFF);
    image[address + 1] = quint8(dayIndex & 0xFF);
}

// Turns a date format of the original tool's kind ("dddd 'i' mmmm 'kl'
// hh:nn:ss", where mm is the month and nn the minute) into a Qt format.
QString toQtDateFormat(const QString &format)
{
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A quoted run becomes a Qt single-quoted literal with inner apostrophes doubled; an
        // unclosed quote takes the rest of the format.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = format.indexOf(c, i + 1);
            const QString literal = format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            out += u'\'' + QString(literal).replace(u'\'', QStringLiteral("''")) + u'\'';
            i = end < 0 ? format.size() : end;
        } else if (c == u'm' || c == u'M') {
            out += u'M';
        } else if (c == u'n' || c == u'N') {
            out += u'm';
        } else if (c == u'D') {
            out += u'd';
        } else if (c == u'H') {
            out += u'h';
        } else if (c == u'S') {
            out += u's';
        } else if (c == u'Y') {
            out += u'y';
        } else {
            out += c;
        }
    }
    return out;
}

QString describeChange(int occurrence, int weekday, int month, int hour, int minute, int year,
                       const QLocale &locale)
{
    const int day = RuleDayOfYear(year, occurrence, weekday, month);
    // The unit's own wall-clock time, not the PC's: as UTC it exists even on
    // a day on which the PC's zone skips that hour.
    const QDateTime when(QDate(year, 1, 1).addDays(day - 1), QTime(hour, minute, 0), Qt::UTC);
    // The occurrence picks text entry 11511 + occurrence, 11512 to 11516 for the accepted range;
    // entry 11517 gives the date format.
    return TextTable::Text(11511 + occurrence)
        + locale.toString(when, toQtDateFormat(TextTable::Text(11517)));
}

} // namespace

bool ParseDstRule(const QString &text, DstRule &rule)
{
    // Reset first, so after a failed parse the caller holds a default-constructed DstRule, never a
    // partial one.
    rule = DstRule();
    qint32 f[RuleFieldCount] = {};
    if (text.size() > MaxDstRuleLength || !scanFields(text, f))
        return false;
    const DstRule parsed{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]};
    if (!isValid(parsed))
        return false;
    rule = parsed;
    return true;
}

bool ReadDstRule(const KelmIni &ini, int regionCode, DstRule &rule)
{
    const QString key = QString::number(regionCode) + QStringLiteral("TZ");
    return ParseDstRule(ini.ReadSetting(QString::fromLatin1(DaylightSavingSection), key), rule);
}

int RuleDayOfYear(int year, int occurrence, int weekday, int month)
{
    if (!inRange(weekday, 1, 7) || !inRange(month, 1, 12))
        return 0;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return 0;
    // Qt numbers Monday 1 .. Sunday 7; rules number Sunday 1 .. Saturday 7.
    const int c = first.dayOfWeek() % 7 + 1;
    // d is the month's first day on the wanted weekday. March 2024 begins on a Friday, so c is 6;
    // a Sunday rule (1) gives d = 1 - 6 + 8 = 3.
    int d = weekday >= c ? weekday - c + 1 : weekday - c + 8;
    // Occurrences 2 to 4 add whole weeks; 5 means the last such weekday: from the fourth it moves
    // one more week only if that still fits, so March 2024 gives 3 + 21 = 24, then 31. The result
    // is 1-based: 31 March 2024 is day 91.
    if (occurrence >= 2 && occurrence <= 4) {
        d += 7 * (occurrence - 1);
    } else if (occurrence == 5) {
        d += 21;
        if (first.daysInMonth() >= d + 7)
            d += 7;
    }
    return QDate(year, month, d).dayOfYear();
}

void FillDstBlock(ImageBuffer &image, const KelmIni &ini, const CodeList &regionCodes,
                  int selectedRow, int year)
{
    const int code = regionCodeOfRow(regionCodes, selectedRow);
    if (code != 0) {
        DstRule rule;
        // If the rule cannot be read, the sixteen day pairs keep their old bytes, while the five
        // single bytes below are still written from the rule ParseDstRule reset.
        if (ReadDstRule(ini, code, rule)) {
            for (int i = 0; i < Addr::DstYearCount; ++i) {
                // Subtracting 1 stores 1 January as 0; pair i is for year + i.
                putDay(image, Addr::DstStartDays + 2 * i,
                       RuleDayOfYear(year + i, rule.StartOccurrence, rule.StartWeekday, rule.StartMonth) - 1);
                putDay(image, Addr::DstStopDays + 2 * i,
                       RuleDayOfYear(year + i, rule.StopOccurrence, rule.StopWeekday, rule.StopMonth) - 1);
            }
        }
        image[Addr::DstAdjustMinutes] = quint8(rule.AdjustMinutes & 0xFF);
        image[Addr::DstStartHour] = quint8(rule.StartHour & 0xFF);
        image[Addr::DstStartMinute] = quint8(rule.StartMinute & 0xFF);
        image[Addr::DstStopHour] = quint8(rule.StopHour & 0xFF);
        image[Addr::DstStopMinute] = quint8(rule.StopMinute & 0xFF);
    } else {
        // The first-year byte at 111 is skipped here because it is written below in both branches.
        for (int a = Addr::DstAdjustMinutes; a <= Addr::DstStopMinute; ++a)
            image[a] = 0;
        for (int a = Addr::DstStartDays; a <= Addr::DstBlockLast; ++a)
            image[a] = 0;
    }
    // Years past 2000 in one byte: 2024 becomes 24.
    image[Addr::DstFirstYear] = quint8((year - 2000) & 0xFF);
}

QString DescribeDstRule(const KelmIni &ini, const CodeList &regionCodes, int selectedRow, int year,
                        const QLocale &locale)
{
    // No selection yields an empty text, whereas a region without summer time or an unreadable
    // rule gets text entry 11518.
    if (selectedRow < 0)
        return QString();
    const int code = regionCodeOfRow(regionCodes, selectedRow);
    DstRule rule;
    if (code == 0 || !ReadDstRule(ini, code, rule))
        return TextTable::Text(11518);
    return TextTable::Format(11511, {
        describeChange(rule.StartOccurrence, rule.StartWeekday, rule.StartMonth, rule.StartHour,
                       rule.StartMinute, year, locale),
        describeChange(rule.StopOccurrence, rule.StopWeekday, rule.StopMonth, rule.StopHour,
                       rule.StopMinute, year, locale),
        QString::number(rule.AdjustMinutes),
    });
}
