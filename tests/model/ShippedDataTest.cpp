/*
 * Checks the data files shipped in src/resources against the code that reads them. Values.i must
 * fill its code lists within their limits and give a summer-time rule for every region but code 0.
 * Default.b must be a full-size image with a product type, a matching CRC and field bytes in
 * range. The fixture loads both files anew for each test, and the tests fill CodeLists through
 * fill to check image bytes and rules against them.
 */
#include "CodeList.h"
#include "ConfigImage.h"
#include "DstRule.h"
#include "Fields.h"
#include "KelmData.h"
#include "KelmIni.h"
#include "TestSupport.h"
#include "ValuesTestSupport.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

class ShippedDataTest : public ::testing::Test
{
protected:
    // Default.b is copied into a zero-filled ImageBuffer, at most ImageSize bytes of it. size
    // keeps the file's real length, so a file that is too long or too short fails the size check
    // instead of being silently cut or padded.
    ShippedDataTest()
    {
        ini.SetPath(TestSupport::SourcePath("src/resources/Values.i"));
        const QByteArray bytes = TestSupport::ReadAll(TestSupport::SourcePath("src/resources/Default.b"));
        size = bytes.size();
        std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), ImageSize), image.begin());
    }

    // The return value is the number of entries FillList read. list only collects the names, while
    // codes receives the code of each row.
    int fill(const char *section, CodeList &codes)
    {
        RecordingList list;
        return ini.FillList(list, section, codes);
    }

    KelmIni ini;
    ImageBuffer image{};
    qsizetype size = 0;
};

TEST_F(ShippedDataTest, ValuesHasItsListsWithinTheirLimits)
{
    CodeList alarms(ListLimit::AlarmType), sensors(ListLimit::DoorMatSensorType),
        regions(ListLimit::DaylightSaving);
    EXPECT_GT(fill("AlarmType", alarms), 3);
    EXPECT_GT(fill("DoorMatSensorType", sensors), 1);
    EXPECT_GE(fill("DaylightSaving", regions), 3);
    EXPECT_TRUE(ini.SectionExists("Setup"));
    // The third argument is a default, so a result of "" rather than "<unset>" shows that the key
    // exists and is empty.
    EXPECT_EQ(ini.ReadSetting("Setup", "ConfigDirectory", "<unset>"), "");
    EXPECT_EQ(ini.ReadSetting("AlarmType", "1"), QString::fromUtf8("Överfall"));
    // Codes are kept in single image bytes, so none may be above 255.
    for (const CodeList *codes : {&alarms, &sensors, &regions}) {
        for (int row = 0; row < codes->Count(); ++row)
            EXPECT_LE(codes->CodeOfRow(row), 255);
    }
}

TEST_F(ShippedDataTest, EveryRegionButNoSummerTimeHasAUsableRule)
{
    CodeList regions(ListLimit::DaylightSaving);
    fill("DaylightSaving", regions);
    EXPECT_EQ(regions.CodeOfRow(0), 0);
    DstRule rule;
    // Code 0 is the first row and has no rule. Every other row must read one.
    EXPECT_FALSE(ReadDstRule(ini, 0, rule));
    for (int row = 1; row < regions.Count(); ++row)
        EXPECT_TRUE(ReadDstRule(ini, regions.CodeOfRow(row), rule)) << row;
    const int europe = regions.RowOfCode(1);
    ASSERT_GE(europe, 0);
    ASSERT_TRUE(ReadDstRule(ini, 1, rule));
    // These are the same eleven values that SummerTimeZonesTest checks as the Central European
    // rule.
    EXPECT_EQ(rule, (DstRule{5, 1, 3, 2, 0, 5, 1, 10, 3, 0, 60}));
    ASSERT_TRUE(ReadDstRule(ini, 2, rule));
    EXPECT_EQ(rule, (DstRule{2, 1, 3, 2, 0, 1, 1, 11, 2, 0, 60}));
}

TEST_F(ShippedDataTest, DefaultImageIsAValidKelmConfiguration)
{
    ASSERT_EQ(size, ImageSize);
    EXPECT_TRUE(KelmData::HasKelmProductType(image));
    EXPECT_TRUE(KelmData::CheckImageCrc(image));
    EXPECT_EQ(image[Addr::Crc], KelmData::ImageCrc(image));
    // A word holding 2 and 8: 2 * 256 + 8 = 520.
    EXPECT_EQ(KelmData::ProgramVersionNumber(image), 2 * 256 + 8);
    EXPECT_GT(KelmData::SerialNumber(image), 0u);
    const QDate produced = KelmData::ProductionDate(image);
    EXPECT_TRUE(produced.isValid());
    EXPECT_GE(produced.year(), 2000);
}

TEST_F(ShippedDataTest, DefaultImageFieldsAreInRangeAndItsCodesAreListed)
{
    CodeList alarms(ListLimit::AlarmType), sensors(ListLimit::DoorMatSensorType),
        regions(ListLimit::DaylightSaving);
    fill("AlarmType", alarms);
    fill("DoorMatSensorType", sensors);
    fill("DaylightSaving", regions);
    // Each field is checked according to its encoding; encodings that the switch does not name are
    // not checked.
    for (const FieldInfo &field : Fields::All()) {
        const int a = field.address;
        switch (field.encoding) {
        case FieldEncoding::Flag:
            EXPECT_LE(image[a], 1) << field.name;
            break;
        case FieldEncoding::ListCode: {
            // A ListCode field whose list is neither AlarmTypes nor DoorMatSensorTypes is looked
            // up among the regions.
            const CodeList &codes = field.list == ValueList::AlarmTypes ? alarms
                : field.list == ValueList::DoorMatSensorTypes           ? sensors
                                                                        : regions;
            // RowOfCode gives a negative row for a code that is not in the list, so a byte without
            // an entry in Values.i fails.
            EXPECT_GE(codes.RowOfCode(image[a]), 0) << field.name;
            break;
        }
        case FieldEncoding::Byte:
        case FieldEncoding::Tenths:
        case FieldEncoding::ScheduleTime:
            EXPECT_LE(image[a], field.limit) << field.name;
            break;
        case FieldEncoding::Word:
            // A Word field is read as two bytes starting at its address and compared whole with
            // the limit.
            EXPECT_LE(KelmData::ReadWord(image, a), field.limit) << field.name;
            break;
        default:
            break;
        }
    }
}

} // namespace
