/*
 * Implements KelmData's static image utilities: entry-field key filters, hexadecimal and BCD
 * conversions, big-endian word access, the image CRC, decodings of the shown-only fields and the
 * unit's clock stamp. Apart from CompareWithReadBack, which compares the document's EditedImage
 * with ReadBackImage over an address range, each function works only on its arguments. StampClock
 * and UnitClock are a pair: the first writes a year offset from 2000, a zero-based day of year and
 * the time bytes, and the second rebuilds the date and time from those same bytes.
 */
#include "KelmData.h"

#include <QTime>

namespace {
constexpr QChar CtrlC(3);
constexpr QChar Backspace(8);
constexpr QChar CtrlV(22);
constexpr QChar CtrlX(24);

bool IsEditingKey(QChar key)
{
    return key == CtrlC || key == Backspace || key == CtrlV || key == CtrlX;
}

bool IsAsciiDigit(QChar key)
{
    return key >= QLatin1Char('0') && key <= QLatin1Char('9');
}

// Unlike a failed parse, any other character, including the QChar(0) padding from TextToRadioCode,
// quietly counts as 0.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return 0;
}

// The unit counts seconds from its stamp; the write takes about this long.
constexpr int StampLeadSeconds = 3;
}

bool KelmData::CompareImages(const ImageBuffer &a, const ImageBuffer &b, unsigned first, unsigned last)
{
    // The BufferSize bound clips last to the buffer, so a range running past the end compares only
    // the bytes that exist.
    for (unsigned i = first; i <= last && i < BufferSize; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool KelmData::CompareWithReadBack(unsigned first, unsigned last) const
{
    return CompareImages(EditedImage, ReadBackImage, first, last);
}

QString KelmData::ByteToHexText(quint8 value)
{
    // The value is padded to two base-16 digits and then uppercased: 10 gives "0a" and then "0A".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString KelmData::RadioCodeToText(quint8 first, quint8 second)
{
    if (first == 0 && second == 0)
        return QString();
    return ByteToHexText(first) + ByteToHexText(second);
}

quint8 KelmData::HexPairToByte(QChar high, QChar low)
{
    // For example, 'A' and '5' give 16 × 10 + 5 = 165.
    return quint8(16 * HexValue(high) + HexValue(low));
}

void KelmData::TextToRadioCode(const QString &text, quint8 &first, quint8 &second)
{
    // Past the end of the text, at() gives QChar(0), which counts 0, so "1A" yields first 0x1A and
    // second 0x00.
    const auto at = [&text](int i) { return i < text.size() ? text.at(i) : QChar(0); };
    first = HexPairToByte(at(0), at(1));
    second = HexPairToByte(at(2), at(3));
}

bool KelmData::IsWholeRadioCode(const QString &text)
{
    // Only the length is checked, not whether the characters are hexadecimal digits.
    return text.size() == 4;
}

bool KelmData::IsWarnedRadioCode(const QString &text)
{
    return text == QLatin1String("0000") || text.toUpper() == QLatin1String("FFFF");
}

quint8 KelmData::BcdToByte(quint8 value)
{
    // For example, 0x25 gives 25, while 0x3A gives 0 because its low nibble is 10.
    const int high = value >> 4;
    const int low = value & 0x0F;
    if (high > 9 || low > 9)
        return 0;
    return quint8(10 * high + low);
}

void KelmData::WordToBigEndian(quint16 value, quint8 &high, quint8 &low)
{
    high = quint8(value >> 8);
    low = quint8(value & 0xFF);
}

bool KelmData::IsHexKey(QChar key)
{
    const char16_t u = key.unicode();
    return IsAsciiDigit(key) || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f') || IsEditingKey(key);
}

bool KelmData::IsDigitKey(QChar key)
{
    return IsAsciiDigit(key) || IsEditingKey(key);
}

bool KelmData::IsDecimalKey(QChar key, QChar decimalSeparator)
{
    return IsAsciiDigit(key) || key == decimalSeparator || IsEditingKey(key);
}

quint8 KelmData::CrcStep(quint8 crc, quint8 data)
{
    // The data byte is folded in first; eight shifts then take it MSB first, XORing with 0xA6
    // whenever a set bit leaves the top.
    crc ^= data;
    for (int bit = 0; bit < 8; ++bit) {
        if (crc & 0x80)
            crc = quint8((crc << 1) ^ 0xA6);
        else
            crc = quint8(crc << 1);
    }
    return crc;
}

quint8 KelmData::ImageCrc(const ImageBuffer &image)
{
    quint8 crc = 0xFF;
    // Addresses after CrcCoveredLast up to FactoryAreaFirst take no part in the sum.
    for (int i = 0; i <= Addr::CrcCoveredLast; ++i)
        crc = CrcStep(crc, image[i]);
    for (int i = Addr::FactoryAreaFirst; i < ImageSize; ++i)
        crc = CrcStep(crc, image[i]);
    return crc ^ 0xFF;
}

bool KelmData::CheckImageCrc(const ImageBuffer &image)
{
    return ImageCrc(image) == image[Addr::Crc];
}

quint16 KelmData::ReadWord(const ImageBuffer &image, int address)
{
    return quint16(256 * image[address] + image[address + 1]);
}

void KelmData::WriteWord(ImageBuffer &image, int address, quint16 value)
{
    WordToBigEndian(value, image[address], image[address + 1]);
}

QDate KelmData::ProductionDate(const ImageBuffer &image)
{
    // The century byte times 100 plus the year byte: BCD 0x20 and 0x24 give 2024. A bad nibble
    // reads as 0, which pushes the year below 2000 or makes the month or day 0, so the date comes
    // out invalid.
    const int year = 100 * BcdToByte(image[Addr::ProductionCentury]) + BcdToByte(image[Addr::ProductionYear]);
    const int month = BcdToByte(image[Addr::ProductionMonth]);
    const int day = BcdToByte(image[Addr::ProductionDay]);
    if (year < 2000 || !QDate::isValid(year, month, day))
        return QDate();
    return QDate(year, month, day);
}

QString KelmData::ProgramVersionText(const ImageBuffer &image)
{
    return ByteToHexText(image[Addr::ProgramVersionMajor]) + QLatin1Char('.')
        + ByteToHexText(image[Addr::ProgramVersionMinor]) + QLatin1Char('-')
        + ByteToHexText(image[Addr::ProgramVersionBuild]);
}

int KelmData::ProgramVersionNumber(const ImageBuffer &image)
{
    // The bytes are taken as binary here, while the text shows them in hexadecimal: a minor byte
    // 0x10 counts 16 but is shown as "10".
    return 256 * image[Addr::ProgramVersionMajor] + image[Addr::ProgramVersionMinor];
}

bool KelmData::IsVersion1(const ImageBuffer &image)
{
    return image[Addr::ProgramVersionMajor] == AddrVersion1::MajorByte;
}

quint32 KelmData::SerialNumber(const ImageBuffer &image)
{
    // The bytes 1, 2, 3 give 65536 + 512 + 3 = 66051.
    return 65536u * image[Addr::SerialNumber] + 256u * image[Addr::SerialNumber + 1] + image[Addr::SerialNumber + 2];
}

bool KelmData::HasKelmProductType(const ImageBuffer &image)
{
    return image[Addr::ProductType] == KelmProductType;
}

QDateTime KelmData::StampClock(ImageBuffer &image, const QDateTime &now)
{
    // The seconds are added before the date is split, so a stamp just before
    // midnight on 31 December lands in the next year.
    const QDateTime stamp = now.addSecs(StampLeadSeconds);
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    // The year is stored as an offset from 2000 and the day of year is zero-based, so 1 January is
    // 0 and 31 December of a leap year is 365.
    image[Addr::ClockYear] = quint8(date.year() - 2000);
    WriteWord(image, Addr::ClockDayOfYear, quint16(date.dayOfYear() - 1));
    image[Addr::ClockHour] = quint8(time.hour());
    image[Addr::ClockMinute] = quint8(time.minute());
    image[Addr::ClockSecond] = quint8(time.second());
    // The ClockSet byte is set to 1 along with the time.
    image[Addr::ClockSet] = 1;
    return stamp;
}

QDateTime KelmData::UnitClock(const ImageBuffer &image)
{
    const QDate newYear(2000 + image[Addr::ClockYear], 1, 1);
    const int day = ReadWord(image, Addr::ClockDayOfYear);
    // The day must fall inside that year: 365 is accepted only when the year byte names a leap
    // year.
    if (day >= newYear.daysInYear())
        return QDateTime();
    const int hour = image[Addr::ClockHour];
    const int minute = image[Addr::ClockMinute];
    const int second = image[Addr::ClockSecond];
    if (!QTime::isValid(hour, minute, second))
        return QDateTime();
    // UTC keeps the unit's wall-clock fields as they are: no local zone
    // transition may move or reject them.
    return QDateTime(newYear.addDays(day), QTime(hour, minute, second), Qt::UTC);
}
