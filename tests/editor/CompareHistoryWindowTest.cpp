/*
 * Drives the main window's compare, history and service-log commands against a simulated unit, and
 * checks what the dialogs show and what the log records. WhenShown polls on a timer that is armed
 * before the menu call, so it can act on a dialog that appears during that call; it runs a look
 * function on the dialog and then rejects it. Records reads the log back from the program data
 * folder newest first, so the tests compare command order in reverse. Later tests damage, lock or
 * replace the log file to check that commands still finish and that the expected messages appear.
 */
#include "DeviceWindowFixture.h"

#include "CompareDialog.h"
#include "HistoryDialog.h"
#include "ServiceLog.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>

namespace {

class CompareHistoryWindow : public DeviceWindowFixture
{
protected:
    // What a dialog of type T showed when it came up; it is closed at once.
    template <typename T> void WhenShown(std::function<void(T &)> look)
    {
        // The timer is parented to the window, so it goes away with the window even if no dialog
        // ever appears; the 5 ms interval keeps the wait short.
        auto *timer = new QTimer(window.get());
        timer->setInterval(5);
        // The timer is the context object, so the connection ends once deleteLater removes it. The
        // lambda copies look because the caller's argument goes out of scope when WhenShown
        // returns.
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, look] {
            T *form = window->findChild<T *>();
            // findChild can return a form that exists but is hidden, so only a visible form counts
            // as shown.
            if (form && form->isVisible()) {
                // Stopping before look runs means look is called only once, even if it processes
                // events and the timer would otherwise fire again.
                timer->stop();
                timer->deleteLater();
                look(*form);
                // look may already have closed the form; a form that is still visible is rejected
                // so the menu call can return.
                if (form->isVisible())
                    form->reject();
            }
        });
        timer->start();
    }

    // Missing cells become empty strings, so each row has exactly one entry per column and can be
    // compared with a literal list.
    static QStringList Row(const QTableWidget &table, int row)
    {
        QStringList texts;
        for (int column = 0; column < table.columnCount(); ++column)
            texts << (table.item(row, column) ? table.item(row, column)->text() : QString());
        return texts;
    }

    std::vector<ServiceRecord> Records()
    {
        std::vector<ServiceRecord> records;
        // A failed read is recorded as a test failure, but whatever records were gathered are
        // still returned.
        EXPECT_TRUE(ServiceLog(window->ProgramDataDirectory).Records(records));
        return records;
    }
};

TEST_F(CompareHistoryWindow, CompareShowsTheChangedFieldAndChangesNothingInTheWindow)
{
    StartUnit(UnitMemory());
    window->mnuComReadFromDeviceClick();
    // The edit changes only the window's configuration, which creates the single difference from
    // what the unit holds.
    Edit("edtInPassageDelay")->setText(QStringLiteral("45"));
    // Clears the messages left by the read, so the later check sees only what compare showed.
    prompt.Clear();
    // Snapshots of the edited image, the title and the date let the test prove that compare leaves
    // the window untouched.
    const ImageBuffer edited = window->Data().EditedImage;
    const QString title = window->windowTitle();
    const QString date = Edit("edtDate")->text();

    QList<QStringList> rows;
    bool summaryShown = true;
    WhenShown<TfrmCompare>([&](TfrmCompare &form) {
        const auto *table = form.findChild<QTableWidget *>(QStringLiteral("tblDifferences"));
        for (int row = 0; row < table->rowCount(); ++row)
            rows << Row(*table, row);
        summaryShown = form.findChild<QLabel *>(QStringLiteral("lblCompareSummary"))->isVisible();
    });
    window->mnuComCompareWithDeviceClick();

    // The one row holds the field label, the window's 45, the unit's 30, and an empty last column.
    EXPECT_EQ(rows, (QList<QStringList>{{TextTable::Text(11122), QStringLiteral("45"), QStringLiteral("30"), QString()}}));
    // When there are differences, the summary label stays hidden.
    EXPECT_FALSE(summaryShown);
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(window->Data().EditedImage, edited);
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::ReadFromUnit);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(Edit("edtDate")->text(), date);
    EXPECT_EQ(Edit("edtInPassageDelay")->text(), QStringLiteral("45"));
    // Compare must send no 'W' command to the unit.
    EXPECT_EQ(Commands('W').size(), 0);
}

TEST_F(CompareHistoryWindow, CompareOfTheUnitsOwnConfigurationSaysThereAreNoDifferences)
{
    StartUnit(UnitMemory());
    window->mnuComReadFromDeviceClick();
    QString summary;
    bool tableShown = true;
    WhenShown<TfrmCompare>([&](TfrmCompare &form) {
        summary = form.findChild<QLabel *>(QStringLiteral("lblCompareSummary"))->text();
        tableShown = form.findChild<QTableWidget *>(QStringLiteral("tblDifferences"))->isVisible();
    });
    window->mnuComCompareWithDeviceClick();
    // With nothing different, the summary text is shown instead of the table.
    EXPECT_EQ(summary, TextTable::Text(11687));
    EXPECT_FALSE(tableShown);
}

TEST_F(CompareHistoryWindow, CompareMarksTheRadioCodesAWriteLeavesAlone)
{
    // The window holds the default (no radio codes); the unit has its own.
    StartUnit(UnitMemory());
    QList<QStringList> rows;
    WhenShown<TfrmCompare>([&](TfrmCompare &form) {
        const auto *table = form.findChild<QTableWidget *>(QStringLiteral("tblDifferences"));
        for (int row = 0; row < table->rowCount(); ++row)
            rows << Row(*table, row);
    });
    window->mnuComCompareWithDeviceClick();
    // The window's column is empty and the unit's holds 1A01; the last column carries the note
    // marking codes that a write leaves alone.
    const QStringList doorClosed = {TextTable::Text(11102) + QStringLiteral(" : ") + TextTable::Text(11107), QString(),
                                    QStringLiteral("1A01"), TextTable::Text(11686)};
    EXPECT_TRUE(rows.contains(doorClosed));
}

TEST_F(CompareHistoryWindow, CompareFailuresAreReportedWithoutTheDialog)
{
    struct Case
    {
        const char *what;
        bool noQev;
        QList<SimFault> faults;
        int productType;
        QList<int> numbers;
    };
    // Each case sets up its own unit and must show exactly its own message numbers and no compare
    // dialog.
    const Case cases[] = {
        {"no QEV", true, {}, 7, {11409}},
        {"no answer", false, {{SimFault::SilentPresence}}, 7, {11408}},
        {"whole read fails", false, {{SimFault::SilentBlock, 0}}, 7, {11306}},
        {"not a KELM", false, {}, 6, {11431}},
    };
    for (const Case &c : cases) {
        QByteArray memory = UnitMemory();
        // Changing the product type byte is how the not-a-KELM case is built; the other cases keep
        // 7.
        memory[Addr::ProductType] = char(c.productType);
        if (c.noQev)
            NoQev();
        else
            StartUnit(Sealed(memory), c.faults);
        prompt.Clear();
        bool shown = false;
        // The dialog is watched even though it should never come; shown stays false when compare
        // stops early.
        WhenShown<TfrmCompare>([&](TfrmCompare &) { shown = true; });
        window->mnuComCompareWithDeviceClick();
        // Lets a pending timer tick run, so a dialog that showed late would still be caught.
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.Numbers(), c.numbers) << c.what;
        EXPECT_FALSE(shown) << c.what;
        // After every failure the device link must be closed and the override cursor restored.
        EXPECT_FALSE(window->DeviceLink().IsOpen()) << c.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
    }
}

TEST_F(CompareHistoryWindow, EveryWindowCommandIsLoggedAndTheHistoryOpensABackup)
{
    StartUnit(UnitMemory());
    window->mnuComReadFromDeviceClick();
    // An empty look simply closes the compare dialog.
    WhenShown<TfrmCompare>([](TfrmCompare &) {});
    window->mnuComCompareWithDeviceClick();
    window->mnuComWriteToDeviceClick();
    // The radio code dialog gets a new first code and is confirmed, so the codes command completes
    // and is logged.
    WhenDialogShows([&](TfrmWriteRadioCodes &d) {
        NewCode(1)->setText(QStringLiteral("C0DE"));
        d.btnWriteToDeviceClick();
    });
    window->mnuComChangeDeviceRadioCodesClick();

    const std::vector<ServiceRecord> records = Records();
    // Four commands give four records, each with result 0 and the unit's serial number.
    ASSERT_EQ(records.size(), 4u);
    QStringList commands;
    for (const ServiceRecord &record : records) {
        commands << record.command;
        EXPECT_EQ(record.result, 0) << record.command.toStdString();
        EXPECT_EQ(record.serialNumber, KelmData::SerialNumber(Image(UnitMemory())));
    }
    // Records come back newest first, so the list reads the commands in reverse order.
    EXPECT_EQ(commands, (QStringList{QStringLiteral("codes"), QStringLiteral("write"), QStringLiteral("compare"),
                                     QStringLiteral("read")}));
    // records[1] is the write, which must carry a backup path, the full written image, and a valid
    // time.
    const ServiceRecord &write = records[1];
    ASSERT_FALSE(write.backupPath.isEmpty());
    EXPECT_EQ(write.imageWritten.size(), ImageSize);
    EXPECT_TRUE(write.time.isValid());

    // The history, newest first; the serial filter; the write's backup opened
    // through the Open command.
    QStringList secondColumn;
    int shownForOtherSerial = -1;
    WhenShown<TfrmHistory>([&](TfrmHistory &form) {
        auto *table = form.findChild<QTableView *>(QStringLiteral("tblHistory"));
        const QAbstractItemModel &model = *table->model();
        for (int row = 0; row < model.rowCount(); ++row)
            secondColumn << model.index(row, 1).data().toString();
        auto *filter = form.findChild<QLineEdit *>(QStringLiteral("edtSerialFilter"));
        // A serial number with no records empties the view. Setting the write's serial number
        // brings the rows back, so row 1 is the write again when it is selected.
        filter->setText(QStringLiteral("999"));
        shownForOtherSerial = model.rowCount();
        filter->setText(QString::number(write.serialNumber));
        table->selectRow(1);
        form.findChild<QPushButton *>(QStringLiteral("btnOpenBackup"))->click();
    });
    window->mnuFileHistoryClick();

    // The second column holds each command's menu text with its & removed, newest first: codes,
    // write, compare, read.
    EXPECT_EQ(secondColumn, (QStringList{TextTable::Text(10111).remove(u'&'), TextTable::Text(10110).remove(u'&'),
                                         TextTable::Text(11731), TextTable::Text(10109).remove(u'&')}));
    EXPECT_EQ(shownForOtherSerial, 0);
    // Opening the backup loads it like a file: origin Opened, its path as the current name, and
    // its base name at the start of the title.
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
    EXPECT_EQ(window->Data().CurrentFileName, write.backupPath);
    EXPECT_TRUE(window->windowTitle().startsWith(QFileInfo(write.backupPath).completeBaseName()))
        << qPrintable(window->windowTitle());
}

TEST_F(CompareHistoryWindow, TheLogNamesTheConfigurationFileOnlyWhenTheConfigurationCameFromIt)
{
    StartUnit(UnitMemory());
    const QString file = Path("Dörr 3.Kelm");
    ASSERT_TRUE(TestSupport::WriteAll(file, UnitMemory()));
    const auto compare = [this] {
        WhenShown<TfrmCompare>([](TfrmCompare &) {});
        window->mnuComCompareWithDeviceClick();
    };
    // Opening sets the origin to Opened; New keeps the file name, but the configuration no longer
    // comes from the file.
    window->Files().OpenFile(file);
    ASSERT_EQ(window->Data().ConfigOrigin, Origin::Opened);
    window->mnuFileNewClick();
    ASSERT_EQ(window->Data().CurrentFileName, file) << "New keeps the last file's name";
    // This write and the compare after it log no file name, because the configuration came from
    // New.
    window->mnuComWriteToDeviceClick();
    compare();
    window->Files().OpenFile(file);
    window->mnuComWriteToDeviceClick();
    // The same configuration written to the next unit still came from the file.
    window->mnuComWriteToDeviceClick();
    compare();
    // A read replaces the configuration with the unit's, so from here on the file is no longer
    // named.
    window->mnuComReadFromDeviceClick();
    compare();
    window->mnuComWriteToDeviceClick();

    // prepend turns the newest-first records back into the order the commands ran; a record with
    // no config file logs just the command and a space.
    QStringList logged;
    for (const ServiceRecord &record : Records())
        logged.prepend(record.command + QLatin1Char(' ') + QFileInfo(record.configFile).fileName());
    EXPECT_EQ(logged, (QStringList{"write ", "compare ", "write Dörr 3.Kelm", "write Dörr 3.Kelm",
                                   "compare Dörr 3.Kelm", "read ", "compare ", "write "}));
}

TEST_F(CompareHistoryWindow, ALockedLogHoldsUpNoCommandAndItsRecordIsAddedLater)
{
    StartUnit(UnitMemory());
    window->mnuComReadFromDeviceClick();
    ServiceLog log(window->ProgramDataDirectory);
    {
        // A second connection to the same SQLite file takes an exclusive lock, so the window's log
        // write fails while the lock is held.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(log.Path());
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        prompt.Clear();
        window->mnuComReadFromDeviceClick();
        // The read still completes; one message appears, and the status bar names the pending file
        // that holds the record.
        EXPECT_EQ(prompt.Numbers(), QList<int>({11305}));
        EXPECT_EQ(window->StatusText(), TextTable::Format(11720, {QDir::toNativeSeparators(log.PendingPath())}));
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("COMMIT")));
        other.close();
    }
    // Called after the block so that the QSqlDatabase named other is destroyed first, which
    // removeDatabase needs to avoid a connection still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    window->mnuComReadFromDeviceClick();
    // Three records: the first read, the held read added from the pending file, and this read. The
    // pending file is removed once its record is added.
    EXPECT_EQ(Records().size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(log.PendingPath()));
}

TEST_F(CompareHistoryWindow, ALogThatCannotBeReadSaysSoInTheHistory)
{
    // A folder in place of the log file makes it impossible to open as a database.
    ASSERT_TRUE(QDir().mkpath(window->ProgramDataDirectory + QStringLiteral("History.sqlite")));
    bool shown = false;
    WhenShown<TfrmHistory>([&](TfrmHistory &) { shown = true; });
    window->mnuFileHistoryClick();
    ASSERT_EQ(prompt.shown.size(), 1);
    const QString path = QDir::toNativeSeparators(window->ProgramDataDirectory + QStringLiteral("History.sqlite"));
    // The message nests text 11729, which carries the native-separator path, inside text 11722.
    EXPECT_EQ(prompt.shown[0].text, TextTable::Format(11722, {TextTable::Format(11729, {path})}));
    EXPECT_FALSE(shown);
}

TEST_F(CompareHistoryWindow, TheComparisonShowsEveryColumnWholeAndTellsAlikeLookingFieldsApart)
{
    QByteArray memory = UnitMemory();
    // The unit holds a schedule flag of 2 while the window shows 0; both display as off, but the
    // bytes differ.
    memory[Addr::TimeScheduleEnabled] = 2;
    memory[Addr::ActivationHour] = 17;
    memory[Addr::ActivationHour + 1] = 41;
    // Region names are the longest values a row shows.
    memory[Addr::DaylightSavingRegion] = 3;
    StartUnit(Sealed(memory));
    ASSERT_EQ(window->Data().EditedImage[Addr::TimeScheduleEnabled], 0);
    QList<QStringList> rows;
    QStringList cutOff;
    WhenShown<TfrmCompare>([&](TfrmCompare &form) {
        const auto *table = form.findChild<QTableWidget *>(QStringLiteral("tblDifferences"));
        for (int row = 0; row < table->rowCount(); ++row)
            rows << Row(*table, row);
        // Every column within the view; a column narrower than its text
        // wraps it in rows tall enough to show it whole.
        const QAbstractItemView &view = *table;
        for (int column = 0; column < table->columnCount(); ++column) {
            // A column needs the wider of its content and its header; if it is narrower than that,
            // its text must wrap.
            const int needed = std::max(view.sizeHintForColumn(column), table->horizontalHeader()->sectionSizeHint(column));
            const int width = table->columnWidth(column);
            const bool wraps = width < needed;
            // This is the same for every column: true when no row is shorter than its content
            // needs.
            const bool rowsShowAll = [&] {
                for (int row = 0; row < table->rowCount(); ++row) {
                    if (table->rowHeight(row) < view.sizeHintForRow(row))
                        return false;
                }
                return true;
            }();
            // A column counts as cut off if it runs past the viewport, or if it wraps where
            // wrapping is not allowed: columns 0 and 3 must never wrap, and the others may wrap
            // only if every row is tall enough.
            if (table->columnViewportPosition(column) + std::min(width, needed) > table->viewport()->width()
                || (wraps && (column == 0 || column == 3 || !rowsShowAll)))
                cutOff << table->horizontalHeaderItem(column)->text() + QString::number(column);
        }
    });
    window->mnuComCompareWithDeviceClick();

    EXPECT_TRUE(cutOff.isEmpty()) << qPrintable(cutOff.join(u','));
    EXPECT_TRUE(rows.contains(QStringList{TextTable::Text(11212), QStringLiteral("[ ] (0)"), QStringLiteral("[ ] (2)"), QString()}))
        << "a flag of 2 is off as 0 is, but not the same byte";
    // The two schedule rows share a label, so each must carry its own suffix to be told apart.
    QStringList scheduleLabels;
    for (const QStringList &row : rows) {
        if (row[0].startsWith(TextTable::Text(11213)))
            scheduleLabels << row[0];
    }
    EXPECT_EQ(scheduleLabels, (QStringList{TextTable::Text(11213) + QStringLiteral(" : ") + TextTable::Text(11732),
                                           TextTable::Text(11213) + QStringLiteral(" : ") + TextTable::Text(11733)}));
}

TEST_F(CompareHistoryWindow, ALogThatCannotBeWrittenIsNamedInTheStatusBarAndTheReadGoesOn)
{
    // With the log path blocked by a folder, the read still loads the unit's configuration; one
    // message and the status bar report the log.
    ASSERT_TRUE(QDir().mkpath(window->ProgramDataDirectory + QStringLiteral("History.sqlite")));
    StartUnit(UnitMemory());
    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>({11305}));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::ReadFromUnit);
    EXPECT_TRUE(window->StatusText().startsWith(TextTable::Format(11698, {QString()}).trimmed()))
        << qPrintable(window->StatusText());
}

TEST_F(CompareHistoryWindow, ADamagedLogIsStartedAnewWithOneMessage)
{
    const QString log = window->ProgramDataDirectory + QStringLiteral("History.sqlite");
    // 2048 bytes that are not a database make the log unreadable. Two reads give three messages,
    // only one of which names the set-aside .damaged- file, and both reads end up in the new log.
    ASSERT_TRUE(TestSupport::WriteAll(log, QByteArray(2048, '\x5a')));
    StartUnit(UnitMemory());
    window->mnuComReadFromDeviceClick();
    window->mnuComReadFromDeviceClick();
    ASSERT_EQ(prompt.shown.size(), 3);
    EXPECT_EQ(prompt.shown[0].textNumber, 11305);
    EXPECT_TRUE(prompt.shown[1].text.contains(QStringLiteral("History.sqlite.damaged-"))) << qPrintable(prompt.shown[1].text);
    EXPECT_EQ(prompt.shown[2].textNumber, 11305);
    EXPECT_EQ(Records().size(), 2u);
}

} // namespace
