// Fault soak: many device commands against the simulated unit on a
// pseudo-terminal, each with a randomly chosen fault on the line, checked
// against what the protocol's rules say must happen. Late and jittery replies
// are faults of their own: with them, and with any run in which a busy
// machine kept the simulator or the command from the processor long enough
// to cost a try, only what must hold whatever the timing is checked: no
// success over other data than a clean line gives, no success without a
// backup of what the unit held, every failure shown, nothing changed that the
// command may not change.
//
//   kelm-soak [--sequences N] [--seed S] [--max-fault-ms MS] [--verbose]
//
// Exit status 0 when every sequence ended as expected.
#include "DeviceCommands.h"
#include "KelmIni.h"
#include "TextId.h"
#include "KelmData.h"
#include "KelmLink.h"
#include "SimServer.h"
#include "SoakModel.h"
#include "TextTable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

enum class Command { Read, Write, Restore, RadioCodes };

const char *CommandName(Command command)
{
    switch (command) {
    case Command::Read:
        return "read";
    case Command::Write:
        return "write";
    case Command::Restore:
        return "restore";
    case Command::RadioCodes:
        return "radio-codes";
    }
    return "";
}

QString FaultText(const SoakFault &fault)
{
    if (fault.noQev)
        return QStringLiteral("no-qev");
    if (!fault.sim)
        return QStringLiteral("none");
    return FaultSpec(*fault.sim);
}

QString FaultKind(const SoakFault &fault)
{
    return FaultText(fault).section(u':', 0, 0).section(u'@', 0, 0);
}

QByteArray BackupBytes(const QString &path)
{
    ImageBuffer image {};
    return KelmData::ReadConfigFile(path, image) ? FromImage(image) : QByteArray();
}

// Late and jittery replies: whether a try gets its reply in time is not in
// the model's hands, only what may come of it.
bool IsTimingFault(const SoakFault &fault)
{
    return fault.sim && (fault.sim->kind == SimFault::Late || fault.sim->kind == SimFault::Jitter);
}

// Stands in for the window and the person at it.
class SoakReporter : public DeviceReporter {
public:
    QList<int> errors;       // text numbers of error boxes, in order
    QList<int> informations; // text numbers of information boxes
    int otherErrors = 0;     // backups that could not be saved
    QString backup;          // the backup saved before writing
    bool busy = false;
    bool accept = true;
    RadioCodeTexts newCodes;

    void Message(Kind kind, int textNumber, const QStringList &) override
    {
        if (kind == Kind::Error)
            errors << textNumber;
        else if (kind == Kind::Information)
            informations << textNumber;
    }
    void StatusText(const QString &) override {}
    void BusyCursor(bool on) override { busy = on; }
    void RepaintOnce() override {}
    void Progress(int, int) override {}
    void ServiceLogNotice(const QString &) override {}
    void ServiceLogProblem(const QString &) override {}
    // The data folder is a fresh temporary one: a backup that fails is a fault.
    bool AskWriteWithoutBackup(const QString &, const QString &) override
    {
        ++otherErrors;
        return false;
    }
    void BackupSaved(const QString &path) override { backup = path; }
    bool AskRadioCodes(const RadioCodeTexts &, RadioCodeTexts &codes) override
    {
        if (accept)
            codes = newCodes;
        return accept;
    }
};

// Value lists whose rows hold the codes 0..199: a random image's list field
// is mostly shown and sometimes refused, as in a window.
class SoakLists final : public FieldLists
{
public:
    SoakLists()
    {
        for (int code = 0; code < ListLimit::AlarmType; ++code)
            codes.Append(code);
    }
    const CodeList &Codes(const FieldInfo &) const override { return codes; }
    QString RowName(const FieldInfo &, int) const override { return QString(); }
    const KelmIni &Ini() const override { return ini; }

private:
    CodeList codes{ListLimit::AlarmType};
    KelmIni ini;
};

class Soak {
public:
    Soak(quint32 seed, int maxFaultMs, bool verbose)
        : m_random(seed), m_maxFaultMs(maxFaultMs), m_verbose(verbose)
    {
    }

    bool Run(int sequences);

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    QByteArray RandomUnit();
    ImageBuffer RandomImage();
    QString RandomCode();
    SoakFault RandomFault(Command command);
    Expected Predict(Command command, const QByteArray &unit, const SoakFault &fault, const ImageBuffer &edited,
                     Origin origin, bool timeSchedule);
    bool RunOne(int index);
    void Mismatch(int index, const QString &what);

    std::mt19937 m_random;
    int m_maxFaultMs;
    bool m_verbose;
    QTemporaryDir m_dataDir;
    KelmLink m_link;
    SoakReporter m_reporter;
    SoakLists m_lists;
    KelmData m_data;

    int m_mismatches = 0;
    QMap<QString, int> m_commands;
    QMap<QString, int> m_faults;
    QMap<int, int> m_results;
    int m_faulted = 0;
    int m_disturbed = 0;
};

QByteArray Soak::RandomUnit()
{
    QByteArray memory(ImageSize, '\0');
    for (char &byte : memory)
        byte = char(Pick(0, 255));
    static const int versions[][2] = { { 1, 5 }, { 2, 6 }, { 2, 7 }, { 2, 8 }, { 3, 1 } };
    const auto &version = versions[Pick(0, 4)];
    memory[Addr::ProgramVersionMajor] = char(version[0]);
    memory[Addr::ProgramVersionMinor] = char(version[1]);
    memory[Addr::ProductType] = char(Chance(92) ? KelmProductType : Pick(0, 6));
    if (Chance(88))
        memory[Addr::Crc] = char(KelmData::ImageCrc(ToImage(memory)));
    return memory;
}

ImageBuffer Soak::RandomImage()
{
    ImageBuffer image {};
    for (quint8 &byte : image)
        byte = quint8(Pick(0, 255));
    return image;
}

QString Soak::RandomCode()
{
    if (Chance(10))
        return QString();
    return QStringLiteral("%1").arg(Pick(0, 0xFFFF), 4, 16, QLatin1Char('0')).toUpper();
}

SoakFault Soak::RandomFault(Command command)
{
    SoakFault fault;
    const int kind = Pick(0, 14);
    // Frames the command sends on a clean line.
    const int frames = command == Command::Read ? 18 : command == Command::RadioCodes ? 21 : 51;
    if (kind <= 2)
        return fault; // a clean line now and then
    if (kind == 3) {
        fault.noQev = true;
        return fault;
    }
    // Block starts the commands use, and one no command starts a block at.
    static const int addresses[] = { 0, 14, 16, 30, 32, 48, 62, 112, 128, 206, 208, 222, 224, 231, 240, 5 };
    const int address = addresses[Pick(0, int(std::size(addresses)) - 1)];
    SimFault sim { SimFault::NakWrites };
    switch (kind) {
    case 4:
        sim = { SimFault::NakWrites, Pick(1, 3) };
        break;
    case 5:
        sim = { Chance(50) ? SimFault::RefuseWrites : SimFault::SilentPresence };
        break;
    case 6:
        sim = { SimFault::SilentBlock, address };
        break;
    case 7:
        sim = { SimFault::BadChecksum, address };
        break;
    case 8:
        sim = { SimFault::ShortRead, address };
        break;
    case 9:
        sim = { SimFault::Drip, Pick(0, 1) };
        break;
    case 10:
        sim = { SimFault::ForgetWrites, Chance(25) ? -1 : address };
        break;
    case 12: {
        // One reply just past the wait, mostly as late as a slow unit was seen.
        const int delay = Chance(50) ? 262 : Pick(251, 480);
        sim = { SimFault::Late, Pick(1, frames), delay, delay };
        break;
    }
    case 13:
        // Every reply delayed: runs of several seconds, so seldom.
        if (Chance(25)) {
            const int low = Pick(100, 200);
            sim = { SimFault::Jitter, -1, low, low + Pick(100, 150) };
        } else {
            const int delay = Pick(251, 400);
            sim = { SimFault::Late, Pick(1, frames), delay, delay };
        }
        break;
    default:
        // Hang up anywhere in the command; the cost limit keeps the ones
        // that leave many blocks to time out rare.
        sim = { SimFault::HangUp, Pick(0, frames + 1) };
        break;
    }
    fault.sim = sim;
    return fault;
}

Expected Soak::Predict(Command command, const QByteArray &unit, const SoakFault &fault, const ImageBuffer &edited,
                       Origin origin, bool timeSchedule)
{
    switch (command) {
    case Command::Read:
        return PredictRead(unit, fault, edited, origin, m_lists);
    case Command::Write:
        return PredictWrite(unit, fault, edited, origin, timeSchedule);
    case Command::Restore:
        return PredictRestore(unit, fault, edited, origin);
    case Command::RadioCodes:
        return PredictRadioCodes(unit, fault, edited, origin, m_reporter.accept, m_reporter.newCodes);
    }
    return {};
}

void Soak::Mismatch(int index, const QString &what)
{
    ++m_mismatches;
    std::fprintf(stderr, "sequence %d: %s\n", index, qPrintable(what));
}

bool Soak::RunOne(int index)
{
    // Restoring a saved image is rarer than the three commands of the menu.
    const int draw = Pick(0, 9);
    const auto command = draw < 3 ? Command::Read : draw < 6 ? Command::Write : draw < 9 ? Command::RadioCodes
                                                                                     : Command::Restore;
    const QByteArray unit = RandomUnit();
    SoakFault fault;
    Expected expected;

    const ImageBuffer edited = RandomImage();
    const Origin origin = Origin(Pick(0, 4));
    const bool timeSchedule = Chance(30);
    m_reporter.accept = Chance(88);
    for (QString &code : m_reporter.newCodes)
        code = RandomCode();
    const ImageBuffer windowImage = edited;

    // A fault whose timeouts would make the run long is drawn again. A
    // timing fault is judged against the same command on a clean line.
    for (;;) {
        fault = RandomFault(command);
        expected = Predict(command, unit, IsTimingFault(fault) ? SoakFault() : fault, windowImage, origin, timeSchedule);
        if (IsTimingFault(fault) || expected.costMs <= m_maxFaultMs)
            break;
    }

    SimOptions options;
    options.memory = unit;
    options.seed = quint32(Pick(1, 1 << 30));
    if (fault.sim)
        options.faults = { *fault.sim };
    SimServer sim(options);
    QString error;
    if (!sim.Open(&error)) {
        Mismatch(index, QStringLiteral("the simulator does not start: %1").arg(error));
        return false;
    }
    sim.Start();
    m_link.SetPortName(fault.noQev ? m_dataDir.filePath(QStringLiteral("no-such-port")) : sim.DevicePath());

    m_data.EditedImage = windowImage;
    m_data.ConfigOrigin = origin;
    m_reporter.errors.clear();
    m_reporter.informations.clear();
    m_reporter.otherErrors = 0;
    m_reporter.backup.clear();
    DeviceCommands commands(m_link, m_reporter, m_dataDir.path());
    // The restored images are random, so their serial numbers are other units'.
    commands.SetOtherUnitAllowed(true);
    QElapsedTimer timer;
    timer.start();
    int result = -1;
    switch (command) {
    case Command::Read: {
        const DeviceResult read = commands.ReadFromDevice(m_lists);
        commands.ReportReadTaken(read);
        // Taken as the window takes it.
        if (read.imageTaken) {
            std::copy(read.image.begin(), read.image.begin() + ImageSize, m_data.EditedImage.begin());
            m_data.ConfigOrigin = Origin::ReadFromUnit;
        }
        result = read.LogNumber();
        break;
    }
    case Command::Write: {
        const DeviceResult write = commands.WriteToDevice(m_data, timeSchedule);
        commands.ReportWriteDone(write);
        result = write.LogNumber();
        break;
    }
    case Command::Restore: {
        const DeviceResult restore = commands.RestoreToDevice(m_data, m_data.EditedImage[Addr::TimeScheduleEnabled] != 0);
        commands.ReportWriteDone(restore);
        result = restore.LogNumber();
        break;
    }
    case Command::RadioCodes:
        result = commands.ChangeDeviceRadioCodes(m_data).LogNumber();
        break;
    }
    // The unit's memory once every command sent has reached it, however
    // late the simulator's thread got to run.
    sim.Finish();
    const QByteArray memory = sim.Memory();
    // A try the model has answered that went unanswered all the same: the
    // simulator or the command did not get the processor in time (a busy
    // machine). Its retries and failures are then not the model's, and only
    // what must hold whatever the timing is checked.
    const bool disturbed = !IsTimingFault(fault) && m_link.FailedTries() != expected.failedTries;
    if (disturbed)
        ++m_disturbed;
    const bool exact = !IsTimingFault(fault) && !disturbed;

    ++m_commands[QString::fromLatin1(CommandName(command))];
    ++m_faults[FaultKind(fault)];
    if (fault.noQev || fault.sim)
        ++m_faulted;
    ++m_results[result];

    const QString name = QStringLiteral("%1 with fault %2").arg(QString::fromLatin1(CommandName(command)), FaultText(fault));
    if (m_verbose)
        std::printf("%4d %-36s -> %5d (%lld ms)\n", index, qPrintable(name), result, timer.elapsed());
    const int before = m_mismatches;
    if (exact) {
        if (result != expected.result)
            Mismatch(index, QStringLiteral("%1 gave %2, expected %3").arg(name).arg(result).arg(expected.result));
        if (memory != expected.memory)
            Mismatch(index, QStringLiteral("%1 left the unit's memory other than intended").arg(name));
        if (m_data.EditedImage != expected.edited)
            Mismatch(index, QStringLiteral("%1 left the edited image other than intended").arg(name));
        if (m_data.ConfigOrigin != expected.origin)
            Mismatch(index, QStringLiteral("%1 left origin %2, expected %3").arg(name).arg(int(m_data.ConfigOrigin)).arg(int(expected.origin)));
    } else if (result == 0) {
        // Success must be the clean line's success, over the same data.
        if (expected.result != 0)
            Mismatch(index, QStringLiteral("%1 succeeded where a clean line gives %2").arg(name).arg(expected.result));
        else if (memory != expected.memory || m_data.EditedImage != expected.edited || m_data.ConfigOrigin != expected.origin)
            Mismatch(index, QStringLiteral("%1 succeeded over other data than a clean line gives").arg(name));
    }
    if (result == 0 && !m_reporter.backup.isEmpty() && BackupBytes(m_reporter.backup) != unit)
        Mismatch(index, QStringLiteral("%1 succeeded but its backup is not what the unit held").arg(name));
    if (disturbed && m_verbose)
        std::printf("     (disturbed by timing: %d tries failed, the model has %d)\n", m_link.FailedTries(),
                    expected.failedTries);
    if (m_link.IsOpen())
        Mismatch(index, QStringLiteral("%1 left the link open").arg(name));
    if (m_reporter.busy)
        Mismatch(index, QStringLiteral("%1 left the hourglass showing").arg(name));
    // Never a failure reported as success, nor a success as failure.
    const bool reportedSuccess = !m_reporter.informations.isEmpty()
        && (m_reporter.informations.last() == TextId::ReadSucceeded
            || m_reporter.informations.last() == TextId::WriteSucceeded
            || m_reporter.informations.last() == TextId::RestartUnitClock);
    if (result == 0 && (!m_reporter.errors.isEmpty() || m_reporter.otherErrors > 0 || !reportedSuccess))
        Mismatch(index, QStringLiteral("%1 succeeded without its success message, or with an error").arg(name));
    if (result != 0 && reportedSuccess)
        Mismatch(index, QStringLiteral("%1 failed with %2 but reported success").arg(name).arg(result));
    if (result > DeviceResult::LoggedBackupFailed && (m_reporter.errors.isEmpty() || m_reporter.errors.last() != result))
        Mismatch(index, QStringLiteral("%1 returned %2 but did not show it").arg(name).arg(result));
    // Apart from the model: which bytes each command may change at all.
    for (int address = 0; address < ImageSize; ++address) {
        bool mayChange = false;
        if (command == Command::Write || command == Command::Restore)
            mayChange = address <= Addr::Crc || (address >= Addr::ClockStampFirst && address <= Addr::ClockStampLast);
        else if (command == Command::RadioCodes)
            mayChange = address <= 13 || address == Addr::Crc;
        if (!mayChange && memory[address] != unit[address])
            Mismatch(index, QStringLiteral("%1 changed byte %2 of the unit").arg(name).arg(address));
    }
    if (result == 0 && (command == Command::Write || command == Command::Restore)) {
        const QByteArray image = FromImage(m_data.EditedImage);
        if (memory.mid(14, Addr::Crc - 13) != image.mid(14, Addr::Crc - 13)
            || memory.mid(Addr::ClockStampFirst, 7) != image.mid(Addr::ClockStampFirst, 7)
            || !KelmData::CheckImageCrc(m_data.EditedImage))
            Mismatch(index, QStringLiteral("%1 succeeded but the unit does not hold the image").arg(name));
    }
    if (m_mismatches > before)
        std::fprintf(stderr, "  unit program version %d.%d, product type %d, time schedule %d\n",
                     quint8(unit[Addr::ProgramVersionMajor]), quint8(unit[Addr::ProgramVersionMinor]),
                     quint8(unit[Addr::ProductType]), timeSchedule);
    return m_mismatches == before;
}

bool Soak::Run(int sequences)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < sequences; ++i)
        RunOne(i);

    auto join = [](const auto &map) {
        QStringList parts;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        return parts.join(QStringLiteral(", "));
    };
    std::printf("soak: %d sequences in %.1f s\n", sequences, timer.elapsed() / 1000.0);
    std::printf("  commands: %s\n", qPrintable(join(m_commands)));
    QMap<QString, int> injected = m_faults;
    injected.remove(QStringLiteral("none"));
    std::printf("  faults injected: %d in %d sequences (%s); %d on a clean line\n", m_faulted, sequences,
                qPrintable(join(injected)), sequences - m_faulted);
    std::printf("  results: %s\n", qPrintable(join(m_results)));
    std::printf("  disturbed by timing (judged by what must hold whatever the timing): %d\n", m_disturbed);
    std::printf("  mismatches: %d\n", m_mismatches);
    return m_mismatches == 0;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Device commands against the simulated unit with random line faults."));
    parser.addHelpOption();
    const QCommandLineOption sequences(QStringLiteral("sequences"), QStringLiteral("Commands to run."),
                                       QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the random choices."),
                                  QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption maxFault(QStringLiteral("max-fault-ms"),
                                      QStringLiteral("Longest a fault may make one command wait."),
                                      QStringLiteral("MS"), QStringLiteral("1500"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("One line per command."));
    parser.addOptions({ sequences, seed, maxFault, verbose });
    parser.process(app);

    bool ok = true;
    const int count = parser.value(sequences).toInt(&ok);
    const quint32 seedValue = parser.value(seed).toUInt(&ok);
    const int maxFaultMs = parser.value(maxFault).toInt();
    if (!ok || count < 0) {
        std::fprintf(stderr, "kelm-soak: bad --sequences or --seed\n");
        return 2;
    }
    std::printf("soak: seed %u\n", seedValue);
    Soak soak(seedValue, maxFaultMs, parser.isSet(verbose));
    return soak.Run(count) ? 0 : 1;
}
