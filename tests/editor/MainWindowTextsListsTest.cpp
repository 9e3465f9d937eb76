/*
 * Checks that the main window's labels and group boxes show the text table's wording, and that its
 * drop-down lists are filled from a values file. Texts pairs each control's object name with a
 * table number, and ShownText reads a label's text or a group box's title. Lists ties each combo
 * box to its file section, the ValueList kind whose CodeList maps rows to codes, and the limit
 * that CodeList reports. The list tests set window.Ini()'s path before calling FillLists, then
 * compare each combo box row by row with the codes in window.Lists().
 */
#include "CodeList.h"
#include "KelmIni.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"
#include "TextTable.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

namespace {

struct TextCase
{
    const char *control;
    int text;
};

const TextCase Texts[] = {
    {"gbxInputs", 11101},
    {"lblAlarmWhenDoorClosed", 11102},
    {"lblAlarmWhenDoorOpened", 11103},
    {"lblAlarmWhenInputClosed", 11104},
    {"lblAlarmWhenInputOpened", 11105},
    {"lblSendAlarm", 11106},
    {"lblInputsRadioCode", 11107},
    {"lblAlarmType", 11108},
    {"gbxAlarmDelay", 11121},
    {"lblInPassageDelay", 11122},
    {"lblOutPassageDelay", 11123},
    {"lblAutoResetTime", 11124},
    {"gbxPeekFunction", 11141},
    {"lblEnablePeekFunction", 11142},
    {"lblDoorMatSensorType", 11143},
    {"lblMaxTimeOutsideDoor", 11144},
    {"gbxRadioParameters", 11201},
    {"lblNumberOfShortTransmissions", 11202},
    {"lblNumberOfLongTransmissions", 11203},
    {"lblEquipmentType", 11204},
    {"gbxTechnicalAlarms", 11161},
    {"lblTechnicalRadioCode", 11107},
    {"lblRadioTestAlarmPeriod", 11162},
    {"lblBatteryAlarmPeriod", 11163},
    {"lblBatteryLowLimit", 11164},
    {"gbxMiscellaneous", 11181},
    {"lblIgnorePowerSwitch", 11182},
    {"gbxTimeSchedule", 11211},
    {"lblEnableTimeSchedule", 11212},
    {"lblActivationTime", 11213},
    {"lblInactivationTime", 11214},
    {"lblDaylightSavingTimeRegion", 11215},
    {"lblMostRecentDateTime", 11216},
    {"lblDate", 11217},
    {"lblTime", 11218},
    {"gbxProductInformation", 11221},
    {"lblProgramVersion", 11222},
    {"lblSerialNumber", 11223},
    {"lblProductionDate", 11224},
    {"lblRadioCalibration", 11225},
};

// Any other widget kind gives the empty string, so a control of the wrong kind fails the
// comparison unless its table text is empty.
QString ShownText(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *group = qobject_cast<QGroupBox *>(control))
        return group->title();
    return QString();
}

TEST(MainWindowTexts, LabelsAndGroupBoxesShowTheirTableTexts)
{
    TfrmMain window;
    for (const TextCase &c : Texts) {
        SCOPED_TRACE(c.control);
        // Checking the number exists first makes a failure name a text absent from the table
        // rather than show it as a mismatch.
        ASSERT_TRUE(TextTable::Has(c.text));
        QWidget *control = window.findChild<QWidget *>(QLatin1String(c.control));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ShownText(control), TextTable::Text(c.text));
    }
    // The colons keep the layout's own text.
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblColon1"))->text(), QStringLiteral(":"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblColon2"))->text(), QStringLiteral(":"));
    // One label is compared with literal wording, so the check does not rest only on TextTable
    // agreeing with itself.
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblMaxTimeOutsideDoor"))->text(),
              QStringLiteral("Längsta tillåtna tid utanför dörr (s)"));
}

struct ListCase
{
    const char *control;
    const char *section;
    ValueList kind;
    int limit;
};

// The four alarm-type lists share one section and one ValueList kind, so all four must show the
// same rows.
const ListCase Lists[] = {
    {"cbbxDoorClosedAlarmType", "AlarmType", ValueList::AlarmTypes, 200},
    {"cbbxDoorOpenedAlarmType", "AlarmType", ValueList::AlarmTypes, 200},
    {"cbbxInputClosedAlarmType", "AlarmType", ValueList::AlarmTypes, 200},
    {"cbbxInputOpenedAlarmType", "AlarmType", ValueList::AlarmTypes, 200},
    {"cbbxDoorMatSensorType", "DoorMatSensorType", ValueList::DoorMatSensorTypes, 10},
    {"cbbxDaylightSavingTimeRegion", "DaylightSaving", ValueList::DaylightSavingRegions, 30},
};

TEST(MainWindowLists, EachListIsFilledFromItsSectionOfTheShippedValuesWithItsOwnCodes)
{
    TfrmMain window;
    // The window reads the shipped file itself; a separate KelmIni on the same path gives the
    // expected texts independently of the window's lists.
    window.Ini().SetPath(TestSupport::BinPath(QStringLiteral("Values.i")));
    window.FillLists();

    KelmIni reference;
    reference.SetPath(TestSupport::BinPath(QStringLiteral("Values.i")));
    for (const ListCase &c : Lists) {
        SCOPED_TRACE(c.control);
        auto *list = window.findChild<QComboBox *>(QLatin1String(c.control));
        const CodeList &codes = window.Lists().Codes(c.kind);
        // Each kind reports its own limit: 200 for alarm types, 10 for door-mat sensor types, 30
        // for regions.
        EXPECT_EQ(codes.Limit(), c.limit);
        ASSERT_GT(list->count(), 0);
        ASSERT_EQ(codes.Count(), list->count());
        // A filled list starts with its first row selected.
        EXPECT_EQ(list->currentIndex(), 0);
        for (int row = 0; row < list->count(); ++row) {
            // Row texts are looked up by the row's code written in decimal, so code 3 reads the
            // key "3" of the section, whatever row it sits in.
            const qint32 code = codes.CodeOfRow(row);
            EXPECT_EQ(list->itemText(row), reference.ReadSetting(QLatin1String(c.section), QString::number(code)))
                << "row " << row << " code " << code;
        }
    }
    // The two rows the layout gives the region list never show.
    auto *regions = window.findChild<QComboBox *>(QStringLiteral("cbbxDaylightSavingTimeRegion"));
    // findText gives -1 when no row matches exactly, so this text from the layout's rows is gone.
    EXPECT_EQ(regions->findText(QStringLiteral("USA")), -1);
}

// A technician picks a summer-time region by the name the closed list shows,
// which tells the places it covers: every region's name is shown whole.
TEST(MainWindowLists, EveryShippedRegionNameFitsTheClosedList)
{
    TfrmMain window;
    window.Ini().SetPath(TestSupport::BinPath(QStringLiteral("Values.i")));
    window.FillLists();
    auto *list = window.findChild<QComboBox *>(QStringLiteral("cbbxDaylightSavingTimeRegion"));
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    // The edit-field rectangle the style gives a closed combo box with this list's editable and
    // frame settings, which is where the chosen name is drawn.
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    // The style draws the text a pixel in from each side, and a glyph may
    // reach a pixel or two past its advance.
    const int room = field.width() - 4;
    // More than one row shows the shipped regions were loaded, so the loop compares real names.
    ASSERT_GT(list->count(), 1);
    for (int row = 0; row < list->count(); ++row)
        EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(row)), room)
            << list->itemText(row).toStdString();
}

TEST(MainWindowLists, SectionsGoToTheirOwnListsAndAMissingSectionLeavesItsListEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Values.ini"));
    // Traced: AlarmType lists codes 0 and 3, and the <END> entry is not a row. DoorMatSensorType
    // drops its <EMPTY> entry and keeps only code 2. No DaylightSaving section appears, so the
    // region list must stay empty.
    ASSERT_TRUE(TestSupport::WriteAll(path, "[AlarmType]\n0=Inbrott\n3=Brand\n4=<END>\n"
                                            "[DoorMatSensorType]\n0=<EMPTY>\n2=Trampmatta\n3=<END>\n"));
    TfrmMain window;
    window.Ini().SetPath(path);
    window.FillLists();

    for (const ListCase &c : Lists) {
        SCOPED_TRACE(c.control);
        auto *list = window.findChild<QComboBox *>(QLatin1String(c.control));
        const CodeList &codes = window.Lists().Codes(c.kind);
        QStringList rows;
        QList<qint32> rowCodes;
        for (int row = 0; row < list->count(); ++row) {
            rows << list->itemText(row);
            rowCodes << codes.CodeOfRow(row);
        }
        if (QLatin1String(c.section) == QLatin1String("AlarmType")) {
            EXPECT_EQ(rows, QStringList({QStringLiteral("Inbrott"), QStringLiteral("Brand")}));
            EXPECT_EQ(rowCodes, QList<qint32>({0, 3}));
            // The mapping also runs backwards: code 3 is row 1, because no codes 1 or 2 were
            // listed.
            EXPECT_EQ(codes.RowOfCode(3), 1);
        } else if (QLatin1String(c.section) == QLatin1String("DoorMatSensorType")) {
            EXPECT_EQ(rows, QStringList({QStringLiteral("Trampmatta")}));
            EXPECT_EQ(rowCodes, QList<qint32>({2}));
        } else {
            EXPECT_TRUE(rows.isEmpty());
            // -1 is QComboBox's current index when the list holds no rows.
            EXPECT_EQ(list->currentIndex(), -1);
            EXPECT_EQ(codes.Count(), 0);
        }
    }
}

} // namespace
