/*
 * Builds a fresh main window for each device test over a temporary home directory, links it to a
 * simulated unit started on demand, and sends every message box to a scripted prompt whose shown
 * messages the tests inspect. SetUp creates the window, fixes its clock, runs New and attaches the
 * radio-codes dialog. A test then calls either StartUnit with a memory made by UnitMemory and
 * Sealed, or NoQev, before it calls a menu command. Commands, Find and NewCode read back what the
 * unit received and what the widgets hold.
 */
#pragma once

#include "KelmData.h"
#include "KelmLink.h"
#include "RadioCodes.h"
#include "ScriptedPrompt.h"
#include "SimServer.h"
#include "TestLine.h"
#include "TestSupport.h"
#include "TextTable.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

// A scripted person who can also do something when a message box appears.
class HookedPrompt : public ScriptedPrompt
{
public:
    std::function<void(int textNumber)> onMessage;

    // The hook runs first, while the command that raised the box is still running, and then the
    // base class records and answers as usual.
    Answer Message(Kind kind, int textNumber, const QStringList &args, Buttons buttons) override
    {
        if (onMessage)
            onMessage(textNumber);
        return ScriptedPrompt::Message(kind, textNumber, args, buttons);
    }
};

// The main window started as the program starts it, over a temporary home with
// the shipped Values.i and Default.b, its device link pointed at a simulated
// unit on this system's line (TestLine.h), and a scripted person at the screen.
class DeviceWindowFixture : public ::testing::Test
{
protected:
    // The PC's clock during a test.
    static QDateTime Now() { return QDateTime(QDate(2026, 3, 10), QTime(9, 15, 0)); }

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        TestSupport::UseHome(home.path(), Path("public"));
        ASSERT_TRUE(QDir().mkpath(Path("program")));
        // The program directory gets copies of the shipped files because SetUpDirectories below
        // points the window there.
        for (const char *name : {"Values.i", "Default.b"})
            ASSERT_TRUE(QFile::copy(TestSupport::BinPath(QLatin1String(name)), Path("program/") + QLatin1String(name)));

        window = std::make_unique<TfrmMain>();
        window->SetPrompt(&prompt);
        window->SetUpDirectories(Path("program/"), {});
        window->FillLists();
        window->SetTexts();
        // A fixed clock lets tests predict the stamp written to the unit, such as Now() plus three
        // seconds.
        window->Fields().CurrentDateTime = [] { return Now(); };
        // New runs so every test starts from the default configuration, where edtInPassageDelay
        // reads 30.
        window->mnuFileNewClick();
        dialog = new TfrmWriteRadioCodes(window.get());
        // The dialog shares the scripted prompt so that its messages are counted with the
        // window's.
        dialog->SetPrompt(&prompt);
        window->SetWriteRadioCodesForm(dialog);
        window->show();
        // Messages raised while the window starts are dropped so each test sees only its own.
        prompt.Clear();
    }

    void TearDown() override
    {
        // The window and the dialog it parents go before the simulated unit; dialog dangles from
        // here on.
        window.reset();
        sim.reset();
    }

    // A realistic unit: the shipped default with radio codes, version 2.8.
    static QByteArray UnitMemory()
    {
        QByteArray memory = TestSupport::ReadAll(TestSupport::BinPath(QStringLiteral("Default.b")));
        // Sized to exactly ImageSize so every Addr offset lies inside the array.
        memory.resize(ImageSize);
        memory[Addr::ProgramVersionMajor] = 2;
        memory[Addr::ProgramVersionMinor] = 8;
        const char codes[] = {0x1A, 0x01, 0x1A, 0x02, 0x1A, 0x03, 0x1A, 0x04, 0x1A, 0x05};
        memory.replace(Addr::DoorClosedRadioCode, 10, QByteArray(codes, 10));
        memory[2] = 0x22;
        // Sealing comes last because the CRC must cover every byte set above.
        return Sealed(memory);
    }

    static QByteArray Sealed(QByteArray memory)
    {
        // Any byte changed after this leaves the stored CRC stale, which is how tests produce a
        // CRC error.
        memory[Addr::Crc] = char(KelmData::ImageCrc(Image(memory)));
        return memory;
    }

    static ImageBuffer Image(const QByteArray &memory)
    {
        ImageBuffer image{};
        // At most ImageSize bytes are copied; a shorter memory leaves the rest of the
        // zero-initialised image at zero.
        std::copy(memory.begin(), memory.begin() + std::min<qsizetype>(memory.size(), ImageSize), image.begin());
        return image;
    }

    void StartUnit(const QByteArray &memory, const QList<SimFault> &faults = {}, bool unitAnswers = true)
    {
        SimOptions options;
        options.memory = memory;
        options.faults = faults;
        options.unit = unitAnswers;
        // Assigning destroys any unit started earlier, so a test may call StartUnit again for a
        // fresh attempt.
        sim = std::make_unique<SimServer>(options, NewSimLine());
        QString error;
        // A failed open ends only this helper, not the calling test.
        ASSERT_TRUE(sim->Open(&error)) << qPrintable(error);
        sim->Start();
        window->DeviceLink().SetPortName(sim->DevicePath());
    }

    // Leaves sim empty, so tests check sim before they use it.
    void NoQev() { window->DeviceLink().SetPortName(Path("no-such-port")); }

    // Needs a started unit; keeps the received commands whose first byte is letter, in the order
    // recorded.
    QList<QByteArray> Commands(char letter) const
    {
        QList<QByteArray> found;
        for (const QByteArray &command : sim->Commands()) {
            if (command.startsWith(letter))
                found.append(command);
        }
        return found;
    }

    template <typename T> T *Find(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        // A missing widget is reported by name as a non-fatal failure, and null is returned.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *Edit(const char *name) const { return Find<QLineEdit>(name); }

    // Does `act` on the radio-codes dialog once it is showing.
    void WhenDialogShows(std::function<void(TfrmWriteRadioCodes &)> act)
    {
        // The command that shows the dialog returns only after the dialog closes, so act must run
        // from the event loop that runs meanwhile. Polling every 5 ms finds the dialog once it is
        // visible. Parenting the timer to the window frees it if the dialog never shows.
        auto *timer = new QTimer(window.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, act] {
            if (dialog->isVisible()) {
                timer->stop();
                // deleteLater, because the timer is still inside its own timeout.
                timer->deleteLater();
                act(*dialog);
            }
        });
        timer->start();
    }

    QLineEdit *NewCode(int row) const
    {
        // Rows count from 1, so row 3 looks up edtRadio3New.
        return dialog->findChild<QLineEdit *>(QStringLiteral("edtRadio%1New").arg(row));
    }

    QString Path(const QString &relative) const { return home.path() + QLatin1Char('/') + relative; }

    // Declared first so the temporary home outlives every member below it; prompt likewise
    // outlives the window that points to it.
    QTemporaryDir home;
    HookedPrompt prompt;
    std::unique_ptr<TfrmMain> window;
    TfrmWriteRadioCodes *dialog = nullptr; // owned by the window
    std::unique_ptr<SimServer> sim;
};
