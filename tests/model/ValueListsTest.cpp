/*
 * Tests ValueLists, which reads the sections of a Values.ini file into one list of row names and
 * codes per kind. The key of each entry is its code, and the rows keep file order. An entry
 * "<END>" ends its section, so later entries are dropped, and "<EMPTY>" entries are left out.
 * Lookups go by list kind, by a field's list kind, by name or by code.
 */
#include "Fields.h"
#include "TestSupport.h"
#include "ValueLists.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The window and kelm both read "Values.ini" through these lists, so a row
// shown in one is the row the other names and packs.
class ValueListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Values.ini"));
        // The fixture's file uses CRLF line ends. It has codes that differ from row indexes, plus
        // one "<END>" and one "<EMPTY>" entry, so each of these rules shows in the results.
        ASSERT_TRUE(TestSupport::WriteAll(path, "[AlarmType]\r\n0=Inbrott\r\n3=Brand\r\n4=<END>\r\n5=Gas\r\n"
                                                "[DoorMatSensorType]\r\n0=<EMPTY>\r\n2=Trampmatta\r\n"
                                                "[DaylightSaving]\r\n0=Ingen sommartid\r\n7=Europa\r\n"));
        lists.Load(path);
    }

    QTemporaryDir dir;
    QString path;
    ValueLists lists;
};

// A row index and its code differ. For example, Brand is row 1 but carries code 3, because code 4
// ended the section before Gas.
TEST_F(ValueListsTest, EachKindHoldsTheRowsAndCodesOfItsOwnSection)
{
    struct
    {
        ValueList kind;
        QStringList names;
        QList<qint32> codes;
    } const cases[] = {
        {ValueList::AlarmTypes, {QStringLiteral("Inbrott"), QStringLiteral("Brand")}, {0, 3}},
        {ValueList::DoorMatSensorTypes, {QStringLiteral("Trampmatta")}, {2}},
        {ValueList::DaylightSavingRegions, {QStringLiteral("Ingen sommartid"), QStringLiteral("Europa")}, {0, 7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(lists.Names(c.kind), c.names);
        QList<qint32> codes;
        for (int row = 0; row < lists.Codes(c.kind).Count(); ++row)
            codes << lists.Codes(c.kind).CodeOfRow(row);
        EXPECT_EQ(codes, c.codes);
    }
    // The field table's list kind picks the list, and a row's name is its name there.
    const FieldInfo *region = Fields::AtAddress(Addr::DaylightSavingRegion);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(lists.RowName(*region, 1), QStringLiteral("Europa"));
    EXPECT_EQ(lists.Codes(*region).CodeOfRow(1), 7);
    EXPECT_EQ(lists.Ini().Path(), path);
}

// FindRow first compares the trimmed text to the names without regard to case. Otherwise it reads
// the text as a code from 0 to 255 and looks for a row that carries it. It returns -1 when nothing
// matches, including for rows cut off by "<END>".
TEST_F(ValueListsTest, ARowIsFoundByItsNameInAnyCaseOrByItsCode)
{
    struct
    {
        const char *text;
        int row;
    } const cases[] = {
        {"Brand", 1},
        {"  bRAND ", 1},
        {"3", 1},
        {"0", 0},
        {"Gas", -1}, // after <END>
        {"5", -1},
        {"1", -1},   // a code no row carries
        {"256", -1}, // not a byte
        {"-1", -1},
        {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lists.FindRow(ValueList::AlarmTypes, QLatin1String(c.text)), c.row) << c.text;
    EXPECT_EQ(lists.RowOfCode(ValueList::DaylightSavingRegions, 7), 1);
}

// Loading a file that does not exist is not an error. Every list stays empty, so every lookup
// gives -1.
TEST(ValueLists, AMissingFileLeavesEveryListEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ValueLists lists;
    lists.Load(dir.filePath(QStringLiteral("Values.ini")));
    for (ValueList kind : {ValueList::AlarmTypes, ValueList::DoorMatSensorTypes, ValueList::DaylightSavingRegions}) {
        EXPECT_TRUE(lists.Names(kind).isEmpty());
        EXPECT_EQ(lists.Codes(kind).Count(), 0);
        EXPECT_EQ(lists.FindRow(kind, QStringLiteral("0")), -1);
    }
}

} // namespace
