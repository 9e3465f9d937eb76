/*
 * Checks the pure helpers KelmData offers for a unit's memory image: radio-code text, BCD and
 * big-endian word packing, key classes for input fields, range comparison, the image checksum, the
 * factory area and the unit clock. Each test builds an ImageBuffer from ZeroImage or a filled
 * buffer, sets bytes at fixed addresses and checks one helper's result. The addresses used
 * therefore record the layout the helpers rely on: checksum byte at 224, clock fields at 231..237,
 * production date at 240..243, version at 249..251 and serial number at 253..255. The tests share
 * no state and can run in any order.
 */
#include "KelmData.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <tuple>
#include <vector>

namespace {

// Value-initialises the buffer with {} so every byte starts at zero; tests that need another fill,
// such as 0xAA, build their own.
ImageBuffer ZeroImage()
{
    ImageBuffer image{};
    return image;
}

TEST(RadioCodeText, BytesToText)
{
    // An all-zero pair gives empty text rather than "0000"; any other pair becomes four upper-case
    // hex digits, first byte first, e.g. 0xAB,0x0C gives "AB0C".
    const std::vector<std::tuple<quint8, quint8, QString>> cases = {
        {0x00, 0x00, ""},
        {0x00, 0x01, "0001"},
        {0xAB, 0x0C, "AB0C"},
        {0x12, 0xAB, "12AB"},
        {0xFF, 0x00, "FF00"},
    };
    for (const auto &[first, second, text] : cases)
        EXPECT_EQ(KelmData::RadioCodeToText(first, second), text) << first << " " << second;
}

TEST(RadioCodeText, TextToBytes)
{
    // Parsing takes up to four characters as hex nibbles: a non-hex character counts as 0 ("12G4"
    // gives 0x12,0x04), a short text is padded with zeros on the right ("1" gives 0x10,0x00),
    // characters past the fourth are ignored, and empty text gives 0,0.
    const std::vector<std::tuple<QString, quint8, quint8>> cases = {
        {"", 0x00, 0x00},
        {"12ab", 0x12, 0xAB},
        {"12G4", 0x12, 0x04},
        {"12", 0x12, 0x00},
        {"1", 0x10, 0x00},
        {"12345", 0x12, 0x34},
        {"zzzz", 0x00, 0x00},
    };
    for (const auto &[text, first, second] : cases) {
        // Both outputs start at 0x55, so each case proves TextToRadioCode overwrites them, the
        // empty and all-invalid texts included.
        quint8 a = 0x55;
        quint8 b = 0x55;
        KelmData::TextToRadioCode(text, a, b);
        EXPECT_EQ(a, first) << text.toStdString();
        EXPECT_EQ(b, second) << text.toStdString();
    }
}

// The rules the radio-codes dialog and `kelm codes --set` share.
TEST(RadioCodeText, WholeAndWarnedCodes)
{
    // A whole code is exactly four hex digits in either case; a whole code is also warned when it
    // is 0000 or FFFF in any letter case, while FFF0 and the three-digit 000 are not.
    const std::vector<std::tuple<QString, bool, bool>> cases = {
        {"", false, false},      {"123", false, false},  {"12345", false, false}, {"1A2b", true, false},
        {"0000", true, true},    {"FFFF", true, true},   {"ffff", true, true},    {"fFfF", true, true},
        {"000", false, false},   {"FFF0", true, false},
    };
    for (const auto &[text, whole, warned] : cases) {
        EXPECT_EQ(KelmData::IsWholeRadioCode(text), whole) << text.toStdString();
        EXPECT_EQ(KelmData::IsWarnedRadioCode(text), warned) << text.toStdString();
    }
}

TEST(RadioCodeText, EveryNonZeroCodeRoundTrips)
{
    // Walks all 65535 non-zero codes, skipping 0 whose text is empty, and checks that both the
    // upper- and lower-case text parse back to the same two bytes; ASSERT stops at the first
    // failure so one bug does not flood the output.
    for (int value = 1; value <= 0xFFFF; ++value) {
        const quint8 first = quint8(value >> 8);
        const quint8 second = quint8(value & 0xFF);
        const QString text = KelmData::RadioCodeToText(first, second);
        quint8 a = 0;
        quint8 b = 0;
        KelmData::TextToRadioCode(text, a, b);
        ASSERT_EQ(a, first) << value;
        ASSERT_EQ(b, second) << value;
        KelmData::TextToRadioCode(text.toLower(), a, b);
        ASSERT_EQ(a, first) << value;
        ASSERT_EQ(b, second) << value;
    }
}

TEST(ImageUtilities, BcdToByte)
{
    // Each nibble must be 0..9; a byte with a nibble of A..F decodes to 0 rather than to a value,
    // so 0x1A, 0xA1 and 0xFF all give 0 while 0x99 gives 99.
    const std::vector<std::pair<quint8, quint8>> cases = {
        {0x20, 20}, {0x99, 99}, {0x07, 7}, {0x00, 0}, {0x1A, 0}, {0xA1, 0}, {0xFF, 0},
    };
    for (const auto &[bcd, value] : cases)
        EXPECT_EQ(KelmData::BcdToByte(bcd), value) << int(bcd);
}

TEST(ImageUtilities, WordToBigEndianAndBack)
{
    quint8 high = 0;
    quint8 low = 0;
    // 3600 is 0x0E10, so the high byte is 0x0E and the low byte 0x10.
    KelmData::WordToBigEndian(3600, high, low);
    EXPECT_EQ(high, 0x0E);
    EXPECT_EQ(low, 0x10);

    ImageBuffer image = ZeroImage();
    // WriteWord stores big-endian too: 0x1388 puts 0x13 at 50 and 0x88 at 51, and ReadWord reads
    // the pair back as 5000.
    KelmData::WriteWord(image, 50, 0x1388);
    EXPECT_EQ(image[50], 0x13);
    EXPECT_EQ(image[51], 0x88);
    EXPECT_EQ(KelmData::ReadWord(image, 50), 5000);
}

TEST(ImageUtilities, KeyClasses)
{
    const QChar comma(',');
    struct Case
    {
        QChar key;
        bool hex;
        bool digit;
        bool decimal; // with ',' as the separator
    };
    // Control characters 3, 8, 22 and 24 pass all three checks while 1 and 13 pass none; only
    // ASCII digits count as digits, so a digit from another script is refused.
    const std::vector<Case> cases = {
        {QChar('0'), true, true, true},  {QChar('9'), true, true, true},
        {QChar('a'), true, false, false}, {QChar('F'), true, false, false},
        {QChar('f'), true, false, false}, {QChar('G'), false, false, false},
        {QChar('g'), false, false, false}, {QChar(','), false, false, true},
        {QChar('.'), false, false, false}, {QChar('-'), false, false, false},
        {QChar(' '), false, false, false}, {QChar(3), true, true, true},
        {QChar(8), true, true, true},     {QChar(22), true, true, true},
        {QChar(24), true, true, true},    {QChar(1), false, false, false},
        {QChar(13), false, false, false}, {QChar(0x0663), false, false, false}, // Arabic-Indic three
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KelmData::IsHexKey(c.key), c.hex) << int(c.key.unicode());
        EXPECT_EQ(KelmData::IsDigitKey(c.key), c.digit) << int(c.key.unicode());
        EXPECT_EQ(KelmData::IsDecimalKey(c.key, comma), c.decimal) << int(c.key.unicode());
    }
    // The decimal separator is passed in, so '.' is accepted only when it is the separator, and
    // ',' is refused once '.' is.
    EXPECT_TRUE(KelmData::IsDecimalKey(QChar('.'), QChar('.')));
    EXPECT_FALSE(KelmData::IsDecimalKey(QChar(','), QChar('.')));
}

TEST(ImageUtilities, CompareImagesOverRange)
{
    ImageBuffer a = ZeroImage();
    ImageBuffer b = ZeroImage();
    b[4] = 1;
    b[5] = 1;
    // The range is inclusive from the first address to the last; b differs only at 4 and 5, so
    // 0..3 and 6..255 match, any range holding 4 or 5 does not, and a range whose start is past
    // its end compares nothing.
    EXPECT_TRUE(KelmData::CompareImages(a, b, 5, 4)); // empty range looks at nothing
    EXPECT_FALSE(KelmData::CompareImages(a, b, 4, 4));
    EXPECT_FALSE(KelmData::CompareImages(a, b, 5, 5));
    EXPECT_TRUE(KelmData::CompareImages(a, b, 6, 255));
    EXPECT_TRUE(KelmData::CompareImages(a, b, 0, 3));
    EXPECT_FALSE(KelmData::CompareImages(a, b, 0, 255));

    KelmData data;
    // Only byte 200 of ReadBackImage is changed, so the range 0..199 still matches and 14..224,
    // which covers it, does not.
    data.ReadBackImage[200] = 9;
    EXPECT_TRUE(data.CompareWithReadBack(0, 199));
    EXPECT_FALSE(data.CompareWithReadBack(14, 224));
}

TEST(Crc, WorkedExamples)
{
    // CrcStep folds one byte into a running 8-bit value; starting from 0xFF and inverting at the
    // end, the bytes 0x61, 0x62, 0x63 give 0xA9.
    quint8 crc = 0xFF;
    for (quint8 byte : {quint8(0x61), quint8(0x62), quint8(0x63)})
        crc = KelmData::CrcStep(crc, byte);
    EXPECT_EQ(crc ^ 0xFF, 0xA9);

    ImageBuffer image = ZeroImage();
    // ImageCrc of an all-zero image is 0xF7; setting byte 248 to 7 changes it to 0xBD, the value
    // the later test stores at 224.
    EXPECT_EQ(KelmData::ImageCrc(image), 0xF7);
    image[248] = 7;
    EXPECT_EQ(KelmData::ImageCrc(image), 0xBD);
}

TEST(Crc, CoversAllButCrcAndClockArea)
{
    ImageBuffer base = ZeroImage();
    base[248] = 7;
    const quint8 baseCrc = KelmData::ImageCrc(base);
    // Flipping one bit at each address shows which bytes the checksum covers: 0..223 and 240
    // upward change it, while the checksum byte 224 and the clock area 225..239 leave it
    // unchanged.
    for (int address = 0; address < ImageSize; ++address) {
        ImageBuffer changed = base;
        changed[address] ^= 0x01;
        const bool covered = address <= 223 || address >= 240;
        EXPECT_EQ(KelmData::ImageCrc(changed) != baseCrc, covered) << address;
    }
    ImageBuffer filler = base;
    // Bytes 256 and 2047 lie outside the checked area, so changing them must leave the checksum as
    // it was.
    filler[256] = 0x42;
    filler[2047] = 0x42;
    EXPECT_EQ(KelmData::ImageCrc(filler), baseCrc);
}

TEST(Crc, CheckAgainstStoredByte)
{
    ImageBuffer image = ZeroImage();
    image[248] = 7;
    // CheckImageCrc compares ImageCrc with the byte stored at 224: 0xBD matches the image set up
    // here and 0xBC does not.
    image[224] = 0xBD;
    EXPECT_TRUE(KelmData::CheckImageCrc(image));
    image[224] = 0xBC;
    EXPECT_FALSE(KelmData::CheckImageCrc(image));
    image[224] = 0xBD;
    image[233] = 99; // the clock stamp may change without a new checksum
    EXPECT_TRUE(KelmData::CheckImageCrc(image));
}

TEST(FactoryArea, ProductionDate)
{
    struct Case
    {
        quint8 century, year, month, day;
        QDate expected; // invalid: shown as "---"
    };
    // Every field is BCD and the century and year bytes form the four-digit year; a day that is
    // not a real calendar day, a non-BCD nibble, a month of 13 or a day of 0 gives an invalid
    // QDate, and so does the 1999 date although it is a real day.
    const std::vector<Case> cases = {
        {0x20, 0x07, 0x02, 0x28, QDate(2007, 2, 28)},
        {0x20, 0x08, 0x02, 0x29, QDate(2008, 2, 29)},
        {0x20, 0x07, 0x02, 0x29, QDate()}, // 2007 is no leap year
        {0x20, 0x07, 0x02, 0x30, QDate()},
        {0x19, 0x99, 0x12, 0x31, QDate()},
        {0x20, 0x07, 0x13, 0x01, QDate()},
        {0x20, 0x07, 0x1A, 0x01, QDate()},
        {0x20, 0x07, 0x01, 0x00, QDate()},
        {0xFF, 0xFF, 0xFF, 0xFF, QDate()},
        {0x20, 0x00, 0x01, 0x01, QDate(2000, 1, 1)},
    };
    for (const Case &c : cases) {
        ImageBuffer image = ZeroImage();
        image[240] = c.century;
        image[241] = c.year;
        image[242] = c.month;
        image[243] = c.day;
        EXPECT_EQ(KelmData::ProductionDate(image), c.expected)
            << int(c.century) << " " << int(c.year) << " " << int(c.month) << " " << int(c.day);
    }
}

TEST(FactoryArea, ProgramVersionAndSerialNumber)
{
    ImageBuffer image = ZeroImage();
    // Bytes 249..251 are shown as two-digit hex groups "xx.yy-zz"; the number packs the first two
    // bytes as first*256+second, so 02 07 gives 519 and 01 0A gives 266, and a first byte of 1
    // counts as version 1 while 2 does not.
    image[249] = 0x02;
    image[250] = 0x07;
    image[251] = 0x03;
    EXPECT_EQ(KelmData::ProgramVersionText(image), "02.07-03");
    EXPECT_EQ(KelmData::ProgramVersionNumber(image), 519);
    EXPECT_FALSE(KelmData::IsVersion1(image));

    image[249] = 0x01;
    image[250] = 0x0A;
    image[251] = 0x00;
    EXPECT_EQ(KelmData::ProgramVersionText(image), "01.0A-00");
    EXPECT_EQ(KelmData::ProgramVersionNumber(image), 266);
    EXPECT_TRUE(KelmData::IsVersion1(image));

    // The serial number is bytes 253..255 read big-endian, so 01 00 00 gives 65536, FF FF FF gives
    // 16777215 and 00 01 02 gives 258.
    image[253] = 0x01;
    EXPECT_EQ(KelmData::SerialNumber(image), 65536u);
    image[253] = image[254] = image[255] = 0xFF;
    EXPECT_EQ(KelmData::SerialNumber(image), 16777215u);
    image[253] = 0x00;
    image[254] = 0x01;
    image[255] = 0x02;
    EXPECT_EQ(KelmData::SerialNumber(image), 258u);
}

TEST(ClockStamp, StampsNowPlusThreeSeconds)
{
    struct Case
    {
        QDateTime now;
        QDateTime stamped;
        quint8 year;
        quint16 dayOfYear;
    };
    const auto at = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    // StampClock adds three seconds to now and returns that time. It writes the two-digit year at
    // 231, the zero-based day of the year as a word at 232, hour, minute and second at 234..236,
    // and 1 at 237. The first case crosses the year, so 2025-12-31 23:59:58 stamps 2026 day 0; 31
    // December is day 365 in leap year 2024 but 364 in 2023.
    const std::vector<Case> cases = {
        {at(2025, 12, 31, 23, 59, 58), at(2026, 1, 1, 0, 0, 1), 26, 0},
        {at(2024, 12, 31, 12, 0, 0), at(2024, 12, 31, 12, 0, 3), 24, 365},
        {at(2023, 12, 31, 12, 0, 0), at(2023, 12, 31, 12, 0, 3), 23, 364},
        {at(2024, 2, 29, 10, 20, 30), at(2024, 2, 29, 10, 20, 33), 24, 59},
        {at(2024, 2, 28, 23, 59, 57), at(2024, 2, 29, 0, 0, 0), 24, 59},
        {at(2025, 3, 30, 14, 5, 6), at(2025, 3, 30, 14, 5, 9), 25, 88},
    };
    for (const Case &c : cases) {
        ImageBuffer image;
        // Filling with 0xAA shows that StampClock leaves 230, 238 and the checksum byte 224
        // untouched, so stamping alone does not refresh the checksum.
        image.fill(0xAA);
        const QDateTime stamped = KelmData::StampClock(image, c.now);
        const std::string label = c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(stamped, c.stamped) << label;
        EXPECT_EQ(image[231], c.year) << label;
        EXPECT_EQ(KelmData::ReadWord(image, 232), c.dayOfYear) << label;
        EXPECT_EQ(image[234], c.stamped.time().hour()) << label;
        EXPECT_EQ(image[235], c.stamped.time().minute()) << label;
        EXPECT_EQ(image[236], c.stamped.time().second()) << label;
        EXPECT_EQ(image[237], 1) << label;
        EXPECT_EQ(image[230], 0xAA) << label;
        EXPECT_EQ(image[238], 0xAA) << label;
        EXPECT_EQ(image[224], 0xAA) << label;
    }
}

// The unit gets the PC's wall clock, also when summer time starts or ends
// within the three seconds added.
TEST(ClockStamp, StampsThePcsWallClockAcrossItsSummerTimeChanges)
{
    const QTimeZone stockholm("Europe/Stockholm");
    const QTimeZone newYork("America/New_York");
    // The cases need the system's time-zone data; without these two zones the wall-clock times
    // cannot be built, so the test stops.
    ASSERT_TRUE(stockholm.isValid() && newYork.isValid());
    const auto utc = [](int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(2026, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    struct Case { QDateTime now; quint16 dayOfYear; int hour, minute, second; };
    // Each now lies two seconds before a summer-time change, and the stamp holds local wall-clock
    // fields after adding three seconds: 01:59:58 CET on 29 March becomes 03:00:01, and 01:59:58
    // EDT on 1 November falls back to 01:00:01.
    const Case cases[] = {
        {utc(3, 29, 0, 59, 58).toTimeZone(stockholm), 87, 3, 0, 1},  // 01:59:58 CET, 29 March
        {utc(10, 25, 0, 59, 58).toTimeZone(stockholm), 297, 2, 0, 1}, // 02:59:58 CEST, 25 October
        {utc(3, 8, 6, 59, 58).toTimeZone(newYork), 66, 3, 0, 1},      // 01:59:58 EST, 8 March
        {utc(11, 1, 5, 59, 58).toTimeZone(newYork), 304, 1, 0, 1},    // 01:59:58 EDT, 1 November
    };
    for (const Case &c : cases) {
        ImageBuffer image{};
        KelmData::StampClock(image, c.now);
        const std::string label = c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(image[231], 26) << label;
        EXPECT_EQ(KelmData::ReadWord(image, 232), c.dayOfYear) << label;
        EXPECT_EQ(image[234], c.hour) << label;
        EXPECT_EQ(image[235], c.minute) << label;
        EXPECT_EQ(image[236], c.second) << label;
        // UnitClock reads the fields back with the same wall-clock time; QDate's day of the year
        // is one-based, hence the minus one.
        const QDateTime clock = KelmData::UnitClock(image);
        EXPECT_EQ(clock.time(), QTime(c.hour, c.minute, c.second)) << label;
        EXPECT_EQ(clock.date().dayOfYear() - 1, c.dayOfYear) << label;
    }
}

TEST(ClockStamp, UnitClockDecoding)
{
    struct Case
    {
        quint8 year;
        quint16 day;
        quint8 hour, minute, second;
        QDateTime expected; // invalid: shown as "---"
    };
    const auto at = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    // UnitClock gives an invalid QDateTime for a day past the year's last (365 in 2025, whose days
    // are 0..364), a day of 0xFFFF, or an hour, minute or second out of range. Year 0 means 2000,
    // and results equal the UTC time with the same fields, so hours a PC clock skips still decode.
    const std::vector<Case> cases = {
        {25, 88, 14, 5, 9, at(2025, 3, 30, 14, 5, 9)},
        {24, 365, 23, 59, 59, at(2024, 12, 31, 23, 59, 59)},
        {25, 365, 0, 0, 0, QDateTime()}, // 2025 has 365 days: 0..364
        {25, 0xFFFF, 0, 0, 0, QDateTime()},
        {25, 0, 24, 0, 0, QDateTime()},
        {25, 0, 23, 60, 0, QDateTime()},
        {25, 0, 23, 0, 60, QDateTime()},
        {0, 0, 0, 0, 0, at(2000, 1, 1, 0, 0, 0)},
        // Hours that the PC's clock skips when summer time starts: the unit may hold them.
        {26, 87, 2, 30, 0, at(2026, 3, 29, 2, 30, 0)}, // Stockholm
        {26, 66, 2, 30, 0, at(2026, 3, 8, 2, 30, 0)},  // New York
    };
    for (const Case &c : cases) {
        ImageBuffer image{};
        image[231] = c.year;
        KelmData::WriteWord(image, 232, c.day);
        image[234] = c.hour;
        image[235] = c.minute;
        image[236] = c.second;
        EXPECT_EQ(KelmData::UnitClock(image), c.expected) << int(c.year) << " " << c.day;
    }
}

TEST(ClockStamp, StampReadsBackAsTheStampedTime)
{
    ImageBuffer image{};
    // 23:59:56 plus three seconds stays on 31 December 2028, day 365 of a leap year, and reading
    // the stamp back gives exactly the returned time.
    const QDateTime stamped = KelmData::StampClock(image, QDateTime(QDate(2028, 12, 31), QTime(23, 59, 56), Qt::UTC));
    EXPECT_EQ(KelmData::UnitClock(image), stamped);
    EXPECT_EQ(stamped.date(), QDate(2028, 12, 31));
}

} // namespace
