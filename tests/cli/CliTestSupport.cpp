/*
 * Helpers for the command-line tests. CliTest gives each test a temporary home and runs the kelm
 * binary there through Run, which sets the environment and turns the finished process into a
 * KelmRun. SimProcess launches the simulator and takes its port from the first line it prints, and
 * StartUnit hands it a memory image through a file. The free functions build and patch unit memory
 * images; UnitMemory starts from the shipped default and seals the CRC last, so the CRC covers
 * every edit.
 */
#include "CliTestSupport.h"

#include "KelmData.h"
#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

QJsonObject NewestRecord(const QString &historyJson)
{
    // history --json lists the newest record first, so element 0 is the newest; output that is not
    // a JSON array gives an empty array and so an empty object.
    const QJsonArray records = QJsonDocument::fromJson(historyJson.toUtf8()).array();
    return records.isEmpty() ? QJsonObject() : records[0].toObject();
}

SimProcess::~SimProcess()
{
    // Only a running simulator is stopped: terminate first, kill if it has not ended within 5 s,
    // then wait again so the process has ended before m_process is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool SimProcess::Start(const QStringList &arguments, const QString &program)
{
    m_process.start(TestSupport::BinPath(program), arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    // The simulator's first output line is its port; this waits in 5 s steps until a whole line is
    // there and gives up when one wait brings no new output.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(5000))
            return false;
    }
    // The trailing newline is trimmed; an empty first line counts as a failed start.
    m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return !m_port.isEmpty();
}

void CliTest::SetUp()
{
    ASSERT_TRUE(home.isValid());
}

KelmRun CliTest::Kelm(const QStringList &arguments, const QString &language)
{
    return Run(TestSupport::BinPath(QStringLiteral("kelm")), arguments, home.path(), language);
}

bool CliTest::KelmAsUser(const QStringList &arguments, KelmRun &run)
{
    const QString kelm = TestSupport::BinPath(QStringLiteral("kelm"));
    // When NeedsOtherUser is false, the suite's own user runs kelm directly and the function
    // always returns true.
    if (!Unprivileged::NeedsOtherUser()) {
        run = Kelm(arguments);
        return true;
    }
    const QStringList prefix = Unprivileged::Prefix();
    // With no prefix to switch users, the function returns false without running anything.
    if (prefix.isEmpty())
        return false;
    // The home is handed to the other user so that user can write there; if that fails, it is
    // recorded as a test failure but the run still goes ahead.
    EXPECT_TRUE(Unprivileged::GiveTo(home.path()));
    // RunnablePath is given the binary and the two file names beside it; its result, not the
    // binary path, is what the other user runs.
    const QString program = Unprivileged::RunnablePath(kelm, {QStringLiteral("Values.i"), QStringLiteral("Default.b")});
    // The prefix's first element is the program and the rest are its leading arguments, followed
    // by the runnable path and the kelm arguments; the empty language selects the default locale.
    run = Run(prefix.first(), prefix.mid(1) + QStringList{program} + arguments, home.path(), QString(), true);
    return true;
}

QProcessEnvironment CliTest::Environment(const QString &language) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and both XDG folders point into the temporary home, so data and settings stay out of
    // the real user's folders.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // Windows keeps the data in the machine's folders: the same place, there.
    environment.insert(QStringLiteral("ProgramData"), QDir::toNativeSeparators(home.filePath(QStringLiteral("data"))));
    environment.insert(QStringLiteral("PUBLIC"), QDir::toNativeSeparators(home.filePath(QStringLiteral("public"))));
    // An empty language selects sv_SE.UTF-8; LC_ALL takes precedence over every other locale
    // variable.
    environment.insert(QStringLiteral("LC_ALL"), language.isEmpty() ? QStringLiteral("sv_SE.UTF-8") : language);
    // KELM_PORT is removed so a port set in the calling shell does not reach the tested process;
    // tests pass --port instead.
    environment.remove(QStringLiteral("KELM_PORT"));
    return environment;
}

KelmRun CliTest::Run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                     const QString &language, bool asOtherUser)
{
    QProcess process;
    QProcessEnvironment environment = Environment(language);
    // Unprivileged::Environment works on the finished environment, so it runs after the home
    // variables are set.
    if (asOtherUser)
        environment = Unprivileged::Environment(environment);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    KelmRun run;
    // Starting gets 5 s and the whole run 60 s; on either timeout a failure is added, the process
    // killed and a KelmRun with status -1 and no output returned.
    if (!process.waitForStarted(5000) || !process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not run: " << arguments.join(u' ').toStdString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    return FinishedRun(process);
}

void CliTest::StartUnit(const QByteArray &memory, const QStringList &extra)
{
    // Kept so tests can compare the unit's memory afterwards with what it was given.
    startMemory = memory;
    const QString image = WriteFile(QStringLiteral("unit-start.bin"), memory);
    // --memory-out makes the simulator rewrite that file after each write; ASSERT_TRUE in a void
    // helper ends only this function, not the calling test.
    ASSERT_TRUE(sim.Start(QStringList{QStringLiteral("--image"), image, QStringLiteral("--memory-out"), MemoryOutPath()}
                          + extra));
}

QByteArray CliTest::MemoryOut() const
{
    return TestSupport::ReadAll(MemoryOutPath());
}

QString CliTest::DataFolder() const
{
    return home.filePath(QStringLiteral("data/VORN/KELM Programmer (SE)"));
}

QStringList CliTest::Backups() const
{
    // Backups are sorted by name; a folder that does not exist gives an empty list.
    const QDir folder(DataFolder() + QStringLiteral("/Backups"));
    QStringList paths;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

QString CliTest::WriteFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = home.filePath(name);
    // A failed write is recorded as a test failure, but the path is still returned.
    EXPECT_TRUE(TestSupport::WriteAll(path, bytes)) << path.toStdString();
    return path;
}

QString Marked(const QString &message)
{
    QString marked;
    // Each line gets the prefix, e.g. "a\nb" becomes "kelm: a\nkelm: b"; an empty message gives
    // "kelm: ".
    for (const QString &line : message.split(u'\n'))
        marked += (marked.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("kelm: ") + line;
    return marked;
}

QByteArray ShippedDefault()
{
    return TestSupport::ReadAll(TestSupport::BinPath(QStringLiteral("Default.b")));
}

QByteArray UnitMemory()
{
    // Resized to ImageSize so every address set below lies inside the array.
    QByteArray memory = ShippedDefault();
    memory.resize(ImageSize);
    SetByte(memory, Addr::ProductType, KelmProductType);
    SetByte(memory, Addr::ProgramVersionMajor, 2);
    SetByte(memory, Addr::ProgramVersionMinor, 8);
    const char codes[] = {0x1A, 0x2B, 0x1A, 0x2C, 0x1A, 0x2D, 0x1A, 0x2E, 0x1A, 0x2F};
    memory.replace(Addr::DoorClosedRadioCode, 10, QByteArray(codes, 10));
    SetByte(memory, 1, 0x11);
    // Serial number 654321 and a production date of its own.
    SetByte(memory, Addr::SerialNumber, 0x09);
    SetWord(memory, Addr::SerialNumber + 1, 0xFBF1);
    SetByte(memory, Addr::ProductionYear, 0x25);
    SetByte(memory, Addr::RadioCalibration, 77);
    // The CRC is sealed last, after every byte above is set.
    SealCrc(memory);
    return memory;
}

void SetByte(QByteArray &memory, int address, int value)
{
    memory[address] = char(value);
}

void SetWord(QByteArray &memory, int address, int value)
{
    // High byte first: SetWord(m, a, 0xFBF1) writes 0xFB at a and 0xF1 at a + 1.
    memory[address] = char(value >> 8);
    memory[address + 1] = char(value & 0xFF);
}

ImageBuffer ToImage(const QByteArray &memory)
{
    // Zero-initialised, so a shorter memory leaves zeros after its end, and a longer one is cut at
    // ImageSize.
    ImageBuffer image{};
    std::copy(memory.begin(), memory.begin() + std::min<qsizetype>(memory.size(), ImageSize), image.begin());
    return image;
}

void SealCrc(QByteArray &memory)
{
    // Only the low 8 bits of the computed CRC are stored at Addr::Crc.
    memory[Addr::Crc] = char(KelmData::ImageCrc(ToImage(memory)));
}

KelmRun FinishedRun(QProcess &process)
{
    KelmRun run;
    // A crash gives -1 instead of an exit code.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // On Windows the editor and the simulator write their lines through the C
    // library's text mode, which ends them with CR LF; kelm's own bytes are
    // compared with the Linux build's by tests/windows/run-tests.sh.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    run.err = QString::fromUtf8(process.readAllStandardError()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return run;
}
