/*
 * Test helpers for the device commands. RecordingReporter stands in for the window: each callback
 * is appended to its own list and to the shared `events` log, and each question gets the answer a
 * test set beforehand. The image helpers build a unit memory from the shipped default resource,
 * seal its CRC and convert between QByteArray and ImageBuffer. DeviceFixture starts a SimServer,
 * points the link at it and builds DeviceCommands over that link, the reporter and a temporary
 * data directory. StartUnit or NoQev must run before `commands` is used, and
 * ReadAndReport/WriteAndReport pair each command with the report call a front end makes after it.
 */
#include "DeviceTestSupport.h"

#include "TestLine.h"
#include "TestSupport.h"
#include "TextTable.h"

#include <QDir>

void RecordingReporter::Message(Kind kind, int textNumber, const QStringList &args)
{
    // The formatted text is kept beside the number and args, so a test can check either the raw
    // arguments or what the window would show.
    shown.append({kind, textNumber, args, TextTable::Format(textNumber, args)});
    // One entry per message, in step with `shown`; false when no link is attached.
    linkOpenAtMessage.append(link && link->IsOpen());
    events.append(QStringLiteral("message"));
}


void RecordingReporter::StatusText(const QString &text)
{
    statusTexts.append(text);
    events.append(QStringLiteral("status"));
}

void RecordingReporter::BusyCursor(bool on)
{
    // Only a change is logged, so two BusyCursor(true) calls add a single "busy", and a first
    // BusyCursor(false) adds nothing because busy starts false.
    if (on != busy)
        events.append(on ? QStringLiteral("busy") : QStringLiteral("idle"));
    busy = on;
}

void RecordingReporter::RepaintOnce()
{
    events.append(QStringLiteral("repaint"));
}

void RecordingReporter::Progress(int done, int total)
{
    // A total of zero or less hides the display and leaves the counts alone; EXPECT_LE fails the
    // test if a command reports more done than total.
    progressShowing = total > 0;
    if (total > 0) {
        EXPECT_LE(done, total);
        // The largest total across stretches is kept, e.g. totals 1 then 17 leave 17.
        progressTotalSeen = std::max(progressTotalSeen, total);
        progressLastDone = done;
    }
}

bool RecordingReporter::AskRadioCodes(const RadioCodeTexts &oldCodes, RadioCodeTexts &newCodes)
{
    ++dialogShown;
    dialogOldCodes = oldCodes;
    linkOpenDuringDialog = link && link->IsOpen();
    // On a decline newCodes is left untouched; the return value tells the command which happened.
    if (dialogAccepts)
        newCodes = dialogNewCodes;
    return dialogAccepts;
}

bool RecordingReporter::AskWriteWithoutBackup(const QString &path, const QString &reason)
{
    backupQuestions.append(path + QStringLiteral(": ") + reason);
    events.append(QStringLiteral("question"));
    return writeWithoutBackup;
}

QList<int> RecordingReporter::Numbers() const
{
    QList<int> numbers;
    for (const Shown &s : shown)
        numbers.append(s.textNumber);
    return numbers;
}

TestFieldLists::TestFieldLists()
{
    // Rows 0..199 in every list, so any list field holding FirstRefusedCode or more has no row.
    for (int code = 0; code < FirstRefusedCode; ++code)
        codes.Append(code);
}

QByteArray UnitMemory()
{
    // The shipped default resource, padded or cut to ImageSize before the fields below are set.
    QByteArray memory = TestSupport::ReadAll(TestSupport::SourcePath(QStringLiteral("src/resources/Default.b")));
    memory.resize(ImageSize);
    SetVersion(memory, 2, 8);
    memory[Addr::ProductType] = char(KelmProductType);
    // Radio codes the unit was shipped with.
    const char codes[] = {0x1A, 0x2B, 0x1A, 0x2C, 0x1A, 0x2D, 0x1A, 0x2E, 0x1A, 0x2F};
    memory.replace(Addr::DoorClosedRadioCode, 10, QByteArray(codes, 10));
    memory[1] = 0x11;
    // Sealed last, so the CRC covers every byte changed above; a change after this would leave a
    // wrong CRC.
    SealCrc(memory);
    return memory;
}

void SetVersion(QByteArray &memory, int major, int minor)
{
    memory[Addr::ProgramVersionMajor] = char(major);
    memory[Addr::ProgramVersionMinor] = char(minor);
}

void SealCrc(QByteArray &memory)
{
    memory[Addr::Crc] = char(KelmData::ImageCrc(ToImage(memory)));
}

ImageBuffer ToImage(const QByteArray &memory)
{
    ImageBuffer image{};
    // At most BufferSize bytes are copied; a shorter memory leaves the rest zero from the
    // value-initialised buffer.
    std::copy(memory.begin(), memory.begin() + std::min<qsizetype>(memory.size(), BufferSize), image.begin());
    return image;
}

QByteArray FromImage(const ImageBuffer &image)
{
    // Only the first ImageSize bytes are taken; any buffer bytes past ImageSize are dropped.
    return QByteArray(reinterpret_cast<const char *>(image.data()), ImageSize);
}

void DeviceFixture::StartUnit(SimOptions options)
{
    ASSERT_TRUE(dataDir.isValid());
    sim = std::make_unique<SimServer>(std::move(options), NewSimLine());
    QString error;
    ASSERT_TRUE(sim->Open(&error)) << qPrintable(error);
    sim->Start();
    // The reporter gets the same link, so it can record whether the link was open at each message
    // and dialog.
    link.SetPortName(sim->DevicePath());
    reporter.link = &link;
    // Built anew on each call, so a test looping over cases gets commands against the newly
    // started unit.
    commands = std::make_unique<DeviceCommands>(link, reporter, dataDir.path());
}

void DeviceFixture::StartUnit(const QByteArray &memory, const QList<SimFault> &faults)
{
    SimOptions options;
    options.memory = memory;
    options.faults = faults;
    StartUnit(options);
}

void DeviceFixture::NoQev()
{
    // A path inside the temporary directory that is never created, so opening the link fails.
    link.SetPortName(dataDir.filePath(QStringLiteral("no-such-port")));
    reporter.link = &link;
    commands = std::make_unique<DeviceCommands>(link, reporter, dataDir.path());
}

QList<QByteArray> DeviceFixture::Commands(char letter) const
{
    QList<QByteArray> found;
    // After NoQev there is no unit, so nothing was received.
    if (!sim)
        return found;
    for (const QByteArray &command : sim->Commands()) {
        // Matches on the first byte only, e.g. 'R' picks "R00F010".
        if (command.startsWith(letter))
            found.append(command);
    }
    return found;
}

QStringList DeviceFixture::Backups() const
{
    // Files only, sorted by name, so the order is stable across runs.
    return QDir(dataDir.filePath(QStringLiteral("Backups"))).entryList(QDir::Files, QDir::Name);
}

DeviceResult ReadAndReport(DeviceCommands &commands, const FieldLists &lists)
{
    DeviceResult read = commands.ReadFromDevice(lists);
    commands.ReportReadTaken(read);
    return read;
}

DeviceResult WriteAndReport(DeviceCommands &commands, KelmData &data, bool timeScheduleChecked, bool restore)
{
    DeviceResult write = restore ? commands.RestoreToDevice(data, timeScheduleChecked)
                                 : commands.WriteToDevice(data, timeScheduleChecked);
    commands.ReportWriteDone(write);
    return write;
}
