#include "DeviceWindowFixture.h"

#include "CompareDialog.h"

#include <QApplication>
#include <QTableWidget>

namespace {

class ProvenImageWindow : public DeviceWindowFixture
{
protected:
    void ChangeCodes()
    {
        WhenDialogShows([&](TfrmWriteRadioCodes &d) {
            NewCode(1)->setText(QStringLiteral("C0DE"));
            d.btnWriteToDeviceClick();
        });
        window->mnuComChangeDeviceRadioCodesClick();
    }

    QStringList Backups() const
    {
        return QDir(window->ProgramDataDirectory + QStringLiteral("Backups")).entryList(QDir::Files);
    }
};

// The backup before a write and the image the radio codes' CRC is worked out
// over: read wrong twice (the block at 16 garbled differently each time), the
// command stops with 11434 before anything is written, and keeps no backup.
TEST_F(ProvenImageWindow, AWholeImageThatStaysWrongStopsWriteAndRadioCodesBeforeAnyWrite)
{
    for (const bool codes : {false, true}) {
        SCOPED_TRACE(codes ? "codes" : "write");
        const QByteArray before = UnitMemory();
        StartUnit(before, {{SimFault::GarbleRead, 16}});
        prompt.Clear();
        if (codes)
            ChangeCodes();
        else
            window->mnuComWriteToDeviceClick();
        EXPECT_EQ(prompt.Numbers(), QList<int>{11434});
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(Commands('W').isEmpty());
        EXPECT_EQ(sim->Memory(), before);
        EXPECT_TRUE(Backups().isEmpty());
        EXPECT_FALSE(window->DeviceLink().IsOpen());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(ProvenImageWindow, AWholeImageReadWrongOnceIsReadAgainAndKept)
{
    for (const bool codes : {false, true}) {
        SCOPED_TRACE(codes ? "codes" : "write");
        for (const QString &backup : Backups())
            QFile::remove(window->ProgramDataDirectory + QStringLiteral("Backups/") + backup);
        const QByteArray before = UnitMemory();
        StartUnit(before, {{SimFault::GarbleReadOnce, 16}});
        prompt.Clear();
        if (codes)
            ChangeCodes();
        else
            window->mnuComWriteToDeviceClick();
        EXPECT_EQ(prompt.Numbers(), QList<int>{11404});
        ASSERT_EQ(Backups().size(), 1);
        EXPECT_EQ(TestSupport::ReadAll(window->ProgramDataDirectory + QStringLiteral("Backups/") + Backups()[0]), before);
        EXPECT_TRUE(KelmData::CheckImageCrc(Image(sim->Memory())));
    }
}

// Read From Device shows an image it could not prove as the unit's, with
// 11434 and never "Avläsning klar", as for a unit whose own CRC is wrong.
TEST_F(ProvenImageWindow, ReadShowsAnUnprovenImageOnlyWithTheCrcMessage)
{
    StartUnit(UnitMemory(), {{SimFault::GarbleRead, 16}});
    window->mnuComReadFromDeviceClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>{11434});
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::ReadFromUnit);
}

// On a version-1.x unit the write copies the door's settings to 16, 17, 32,
// 33: the comparison shows those bytes, from the write's own plan.
TEST_F(ProvenImageWindow, CompareWithAVersion1UnitShowsTheBytesTheWriteCopies)
{
    QByteArray memory = UnitMemory();
    memory[Addr::ProgramVersionMajor] = 1;
    memory[Addr::ProgramVersionMinor] = 5;
    // Copies as the unit keeps them, but for the door-opened send-alarm flag.
    memory[AddrVersion1::DoorClosedSendAlarm] = memory[Addr::DoorClosedSendAlarm];
    memory[AddrVersion1::DoorClosedAlarmType] = memory[Addr::DoorClosedAlarmType];
    memory[AddrVersion1::DoorOpenedAlarmType] = memory[Addr::DoorOpenedAlarmType];
    memory[Addr::DoorOpenedSendAlarm] = 1;
    memory[AddrVersion1::DoorOpenedSendAlarm] = 0;
    StartUnit(Sealed(memory));
    window->mnuComReadFromDeviceClick();
    prompt.Clear();
    QList<QStringList> rows;
    auto *timer = new QTimer(window.get());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        auto *form = window->findChild<TfrmCompare *>();
        if (!form || !form->isVisible())
            return;
        timer->stop();
        const auto *table = form->findChild<QTableWidget *>(QStringLiteral("tblDifferences"));
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < table->columnCount(); ++column)
                texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
            rows << texts;
        }
        form->reject();
    });
    timer->start();
    window->mnuComCompareWithDeviceClick();
    EXPECT_EQ(rows, (QList<QStringList>{{TextTable::Format(11700, {QStringLiteral("17")}), QStringLiteral("01"),
                                         QStringLiteral("00"), QString()}}));
}

} // namespace
