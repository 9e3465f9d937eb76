/*
 * Turns the simulator's command line into a SimOptions. AddSimOptions registers the options on a
 * QCommandLineParser, and after parsing, ReadSimOptions builds the unit's 256-byte memory and the
 * other settings from them. The memory comes from one of three sources: the shipped unit
 * (ShippedUnitMemory), a blank unit (DefaultMemory) or an --image file. The product type and
 * program version are then patched on request. Fault specs go through ParseFault, which looks each
 * name up in FaultNames to learn whether a value is needed, optional or refused. FaultSpec turns a
 * parsed fault back into that text.
 */
#include "SimOptions.h"

#include "ConfigFile.h"
#include "DataSetup.h"
#include "KelmData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr int ProductTypeAddress = 248;
constexpr int VersionMajorAddress = 249;
constexpr int VersionMinorAddress = 250;
constexpr int VersionBuildAddress = 251;

// Reads decimal, or hex after a 0x or 0X prefix, so "0x1F" and "31" both give 31. Negative
// numbers, non-numbers and a bare "0x" fail. value is assigned even when false is returned, so
// callers must not use it then.
bool ParseNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok && value >= 0;
}

// One row of the fault table. It holds the typed name and the kind it selects. It says whether
// ":value" is refused (None), needed (Required) or may be left out (Optional). It also holds the
// value used when none is typed, where -1 means the kind takes none.
struct FaultName {
    const char *name;
    SimFault::Kind kind;
    enum { None, Required, Optional } value;
    int defaultValue;
};

// The 14 kinds are all distinct, so the lookup by name in ParseFault and the lookup by kind in
// FaultSpec each find at most one row.
constexpr FaultName FaultNames[] = {
    { "nak-writes", SimFault::NakWrites, FaultName::Required, -1 },
    { "refuse-writes", SimFault::RefuseWrites, FaultName::None, -1 },
    { "silent", SimFault::SilentBlock, FaultName::Required, -1 },
    { "bad-checksum", SimFault::BadChecksum, FaultName::Required, -1 },
    { "short-read", SimFault::ShortRead, FaultName::Optional, -1 },
    { "drip", SimFault::Drip, FaultName::Optional, 200 },
    { "silent-presence", SimFault::SilentPresence, FaultName::None, -1 },
    { "hangup", SimFault::HangUp, FaultName::Required, -1 },
    { "forget-writes", SimFault::ForgetWrites, FaultName::Optional, -1 },
    { "corrupt-after-write", SimFault::CorruptAfterWrite, FaultName::Required, -1 },
    { "late", SimFault::Late, FaultName::Optional, -1 },
    { "jitter", SimFault::Jitter, FaultName::Optional, -1 },
    { "garble-read", SimFault::GarbleRead, FaultName::Required, -1 },
    { "garble-read-once", SimFault::GarbleReadOnce, FaultName::Required, -1 },
};

// Just past the unit's own 250 ms reply wait, as a slow unit was seen answering.
constexpr int LateDefaultMs = 262;
constexpr int JitterDefaultLowMs = 150;
constexpr int JitterDefaultHighMs = 300;
constexpr int LongestDelayMs = 60000;

// Accepts a ParseNumber value of 0..LongestDelayMs in ms, so "0x3E8" gives 1000 and "60001" is
// refused.
bool ParseDelay(const QString &text, int &value)
{
    return ParseNumber(text, value) && value <= LongestDelayMs;
}

// "LO-HI" of the jitter fault.
bool ParseRange(const QString &text, SimFault &fault)
{
    // Needs exactly two parts, so "100-400" sets 100 and 400. "400-100" fails the order check, and
    // "1-2-3" or "-5" fail the split or the number parse. The fields may already be overwritten
    // when false is returned.
    const QStringList parts = text.split(QLatin1Char('-'));
    return parts.size() == 2 && ParseDelay(parts[0], fault.delayMs) && ParseDelay(parts[1], fault.delayMaxMs)
        && fault.delayMs <= fault.delayMaxMs;
}

const QString ImageOption = QStringLiteral("image");
const QString ProgramVersionOption = QStringLiteral("program-version");
const QString ProductTypeOption = QStringLiteral("product-type");
const QString QevVersionOption = QStringLiteral("qev-version");
const QString NoUnitOption = QStringLiteral("no-unit");
const QString MemoryOutOption = QStringLiteral("memory-out");
const QString PaceOption = QStringLiteral("pace");
const QString FaultOption = QStringLiteral("fault");
const QString BlankOption = QStringLiteral("blank");
const QString SeedOption = QStringLiteral("seed");

// Keeps any non-zero value the read configuration already holds.
void SetIfZero(ImageBuffer &image, int address, quint8 value)
{
    if (image[address] == 0)
        image[address] = value;
}

// Recomputes the image checksum over the first MemorySize bytes and stores it at Addr::Crc. memory
// must hold at least MemorySize bytes, since the copy reads that many unchecked. It must run after
// the last patch for the checksum to match.
void SealCrc(QByteArray &memory)
{
    ImageBuffer image{};
    std::copy(memory.begin(), memory.begin() + SimOptions::MemorySize, image.begin());
    memory[Addr::Crc] = char(KelmData::ImageCrc(image));
}

} // namespace

// Used for --blank, as the fallback when the shipped file cannot be read, and as the initial value
// of SimOptions::memory.
QByteArray SimOptions::DefaultMemory()
{
    QByteArray memory(MemorySize, '\0');
    memory[ProductTypeAddress] = 7;
    memory[VersionMajorAddress] = 2;
    memory[VersionMinorAddress] = 8;
    memory[VersionBuildAddress] = 1;
    return memory;
}

bool SimOptions::ShippedUnitMemory(const QString &programFolder, QByteArray &memory)
{
    ImageBuffer image{};
    const bool read = KelmData::ReadConfigFile(QDir(programFolder).filePath(QLatin1String(DataSetup::DefaultSource)), image);
    // On a failed read the factory patches still run on DefaultMemory's bytes, so memory is always
    // filled. Only the return value tells the caller the file was missing.
    if (!read) {
        const QByteArray blank = DefaultMemory();
        std::copy(blank.begin(), blank.end(), image.begin());
    }
    // Type, major and minor are forced whatever the file held. The build byte, production date and
    // serial number are set only where the file left zero.
    image[Addr::ProductType] = KelmProductType;
    image[Addr::ProgramVersionMajor] = 2;
    image[Addr::ProgramVersionMinor] = 8;
    SetIfZero(image, Addr::ProgramVersionBuild, 1);
    // Production date 2024-05-14, in BCD.
    SetIfZero(image, Addr::ProductionCentury, 0x20);
    SetIfZero(image, Addr::ProductionYear, 0x24);
    SetIfZero(image, Addr::ProductionMonth, 0x05);
    SetIfZero(image, Addr::ProductionDay, 0x14);
    if (KelmData::SerialNumber(image) == 0) {
        image[Addr::SerialNumber] = 0x01;
        image[Addr::SerialNumber + 1] = 0x86;
        image[Addr::SerialNumber + 2] = 0xA1;
    }
    // These ten bytes from Addr::DoorClosedRadioCode on always replace what the file held there.
    const quint8 codes[] = {0x1A, 0x01, 0x1A, 0x02, 0x1A, 0x03, 0x1A, 0x04, 0x1A, 0x05};
    std::copy(std::begin(codes), std::end(codes), image.begin() + Addr::DoorClosedRadioCode);
    memory = QByteArray(reinterpret_cast<const char *>(image.data()), MemorySize);
    SealCrc(memory);
    return read;
}

// The '@' is searched in the whole text first, so the value is taken from the part before it. For
// example, "late:3@500" gives Late with value 3 and a 500 ms delay, and "drip" gives Drip with
// value 200 from the table. Every field is reset once the name matches, so a reused SimFault keeps
// nothing of an earlier spec.
bool ParseFault(const QString &text, SimFault &fault, QString &error)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString spec = at < 0 ? text : text.left(at);
    const qsizetype colon = spec.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? spec : spec.left(colon);
    const QString valueText = colon < 0 ? QString() : spec.mid(colon + 1);
    for (const FaultName &known : FaultNames) {
        if (name != QLatin1String(known.name))
            continue;
        fault.kind = known.kind;
        fault.value = known.defaultValue;
        fault.delayMs = 0;
        fault.delayMaxMs = 0;
        // Any name other than late followed by "@" is an error, even when the rest is valid.
        if (at >= 0 && known.kind != SimFault::Late) {
            error = QStringLiteral("fault \"%1\" takes no @MS").arg(name);
            return false;
        }
        // Shortest and longest delay are equal for late, and ReplyDelay reads only delayMs.
        if (known.kind == SimFault::Late) {
            fault.delayMs = LateDefaultMs;
            if (at >= 0 && !ParseDelay(text.mid(at + 1), fault.delayMs)) {
                error = QStringLiteral("fault \"%1\": \"%2\" is not a delay of 0..%3 ms").arg(name, text.mid(at + 1)).arg(LongestDelayMs);
                return false;
            }
            fault.delayMaxMs = fault.delayMs;
        }
        // Jitter keeps its range in delayMs and delayMaxMs with value left at -1. It returns here
        // so the number checks below never see "LO-HI". Without ':' it keeps 150-300 ms.
        if (known.kind == SimFault::Jitter) {
            fault.delayMs = JitterDefaultLowMs;
            fault.delayMaxMs = JitterDefaultHighMs;
            if (colon >= 0 && !ParseRange(valueText, fault)) {
                error = QStringLiteral("fault \"%1\": \"%2\" is not a range LO-HI of 0..%3 ms").arg(name, valueText).arg(LongestDelayMs);
                return false;
            }
            return true;
        }
        // With no ':', value keeps the table default: -1 for most kinds and 200 for drip. Kinds
        // marked Required fail.
        if (colon < 0) {
            if (known.value == FaultName::Required) {
                error = QStringLiteral("fault \"%1\" needs a value").arg(name);
                return false;
            }
            return true;
        }
        if (known.value == FaultName::None) {
            error = QStringLiteral("fault \"%1\" takes no value").arg(name);
            return false;
        }
        if (!ParseNumber(valueText, fault.value)) {
            error = QStringLiteral("fault \"%1\": \"%2\" is not a number").arg(name, valueText);
            return false;
        }
        // SimServer counts commands from 1, so "late:0" would never match.
        if (known.kind == SimFault::Late && fault.value == 0) {
            error = QStringLiteral("fault \"%1\": commands are counted from 1").arg(name);
            return false;
        }
        return true;
    }
    error = QStringLiteral("unknown fault \"%1\"").arg(text);
    return false;
}

// Writes the form ParseFault reads. Late with value 3 and delay 500 gives "late:3@500". Late with
// value -1 gives "late@262" by default. Jitter gives "jitter:LO-HI" and never prints its value. A
// drip left at its default comes back as "drip:200".
QString FaultSpec(const SimFault &fault)
{
    QString text;
    for (const FaultName &known : FaultNames) {
        if (known.kind == fault.kind)
            text = QLatin1String(known.name);
    }
    if (fault.kind == SimFault::Jitter)
        return text + QStringLiteral(":%1-%2").arg(fault.delayMs).arg(fault.delayMaxMs);
    if (fault.value >= 0)
        text += QStringLiteral(":%1").arg(fault.value);
    if (fault.kind == SimFault::Late)
        text += QStringLiteral("@%1").arg(fault.delayMs);
    return text;
}

QString FaultSyntaxHelp()
{
    return QStringLiteral(
        "Fault specs for --fault (repeatable; ADDR and N are decimal or 0x hex):\n"
        "  nak-writes:N      NAK the first N tries of each write block\n"
        "  refuse-writes     NAK every write\n"
        "  silent:ADDR       no answer to reads or writes of the block starting at ADDR\n"
        "  bad-checksum:ADDR wrong checksum on reads of the block starting at ADDR\n"
        "  short-read[:ADDR] read frames one payload byte short (every read, or only at ADDR)\n"
        "  drip[:MS]         reply bytes dripped MS ms apart (default 200)\n"
        "  silent-presence   no answer to \"O\"\n"
        "  hangup:N          hang up the line when command N+1 arrives\n"
        "  forget-writes[:ADDR] ACK writes but keep the old bytes (every block, or only at ADDR)\n"
        "  corrupt-after-write:ADDR  after every write, the byte at ADDR holds another value\n"
        "                    (its bits inverted) than the writes left there\n"
        "  garble-read:ADDR  reads of the block starting at ADDR answer a wrong first byte\n"
        "                    (another each time) in a frame with a valid checksum\n"
        "  garble-read-once:ADDR  only the first read of the block at ADDR does\n"
        "  late[:N][@MS]     answer command N (counted from 1 as the frames arrive, retries\n"
        "                    included; without N every command) MS ms after it came\n"
        "                    (default 262, just past the 250 ms the programs wait)\n"
        "  jitter[:LO-HI]    answer every command after a delay drawn evenly from LO..HI ms\n"
        "                    (default 150-300)\n"
        "A delayed reply holds up the commands behind it, as a unit that answers one\n"
        "command at a time would.");
}

void AddSimOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("A simulated QEV with a KELM unit on a pseudo-terminal. Prints the device path "
                       "as the first line, then serves until SIGTERM or SIGINT.\n\n")
        + FaultSyntaxHelp());
    parser.addOption({ ImageOption, QStringLiteral("Initial memory from FILE (256 or 2048 bytes). Without it (and "
                                                   "without --blank) the unit holds the shipped Default.b with a "
                                                   "serial number, production date and radio codes."),
                       QStringLiteral("FILE") });
    parser.addOption({ BlankOption, QStringLiteral("A unit with all-zero memory but for product type 7 and program "
                                                   "version 2.8.") });
    parser.addOption({ ProgramVersionOption, QStringLiteral("Program version in bytes 249, 250."), QStringLiteral("MAJOR.MINOR") });
    parser.addOption({ ProductTypeOption, QStringLiteral("Product type in byte 248."), QStringLiteral("N") });
    parser.addOption({ QevVersionOption, QStringLiteral("The QEV's version text (at most 11 characters)."), QStringLiteral("TEXT") });
    parser.addOption({ NoUnitOption, QStringLiteral("No unit behind the QEV: only \"v\" is answered.") });
    parser.addOption({ MemoryOutOption, QStringLiteral("Rewrite the memory to FILE after every write."), QStringLiteral("FILE") });
    parser.addOption({ PaceOption, QStringLiteral("Take as long as a 57600-baud 8N2 line for every frame.") });
    parser.addOption({ FaultOption, QStringLiteral("Misbehave as SPEC says (see above)."), QStringLiteral("SPEC") });
    parser.addOption({ SeedOption, QStringLiteral("Seed of the jitter fault's delays, to repeat a run (by default a new "
                                                  "one each run)."),
                       QStringLiteral("N") });
}

bool ReadSimOptions(const QCommandLineParser &parser, SimOptions &options, QString &error,
                    const QString &programFolder)
{
    if (parser.isSet(ImageOption) && parser.isSet(BlankOption)) {
        error = QStringLiteral("--image and --blank exclude each other");
        return false;
    }
    // Without --image and --blank the shipped unit is used, and a missing file is an error even
    // though ShippedUnitMemory already filled memory. Only this shipped memory is resealed after
    // the type and version patches below. Image and blank bytes keep whatever checksum they have.
    const bool shipped = !parser.isSet(ImageOption) && !parser.isSet(BlankOption);
    if (shipped && !SimOptions::ShippedUnitMemory(programFolder, options.memory)) {
        error = QStringLiteral("cannot read %1 in %2; give --image FILE or --blank")
                    .arg(QLatin1String(DataSetup::DefaultSource), programFolder);
        return false;
    }
    if (parser.isSet(BlankOption))
        options.memory = SimOptions::DefaultMemory();
    if (parser.isSet(ImageOption)) {
        QFile file(parser.value(ImageOption));
        // A named pipe or a device would hold the start for ever.
        if (ConfigFile::IsSpecial(file.fileName())) {
            error = QStringLiteral("%1 is not a regular file").arg(file.fileName());
            return false;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        const QByteArray bytes = file.readAll();
        // Both lengths are accepted, but only the first MemorySize bytes are kept. Any other
        // length, an empty file included, is refused.
        if (bytes.size() != 256 && bytes.size() != 2048) {
            error = QStringLiteral("%1 holds %2 bytes, not 256 or 2048").arg(file.fileName()).arg(bytes.size());
            return false;
        }
        options.memory = bytes.left(SimOptions::MemorySize);
    }
    if (parser.isSet(ProgramVersionOption)) {
        // One to three digits per part, so "2.8" matches while "2.8.1" and "1000.0" do not. The
        // 255 limit is checked after, since three digits allow 999. On a failed match, captured()
        // gives empty text and so 0, which the same condition rejects through hasMatch.
        static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
        const auto match = form.match(parser.value(ProgramVersionOption));
        const int major = match.captured(1).toInt();
        const int minor = match.captured(2).toInt();
        if (!match.hasMatch() || major > 255 || minor > 255) {
            error = QStringLiteral("program version \"%1\" is not MAJOR.MINOR with numbers 0..255").arg(parser.value(ProgramVersionOption));
            return false;
        }
        options.memory[VersionMajorAddress] = char(major);
        options.memory[VersionMinorAddress] = char(minor);
    }
    if (parser.isSet(ProductTypeOption)) {
        int type = 0;
        if (!ParseNumber(parser.value(ProductTypeOption), type) || type > 255) {
            error = QStringLiteral("product type \"%1\" is not a number 0..255").arg(parser.value(ProductTypeOption));
            return false;
        }
        options.memory[ProductTypeAddress] = char(type);
    }
    // The shipped unit stays a sound one with another version or type.
    if (shipped)
        SealCrc(options.memory);
    if (parser.isSet(QevVersionOption)) {
        const QByteArray text = parser.value(QevVersionOption).toLatin1();
        if (text.size() > SimOptions::VersionLength) {
            error = QStringLiteral("QEV version \"%1\" is longer than 11 characters").arg(QString::fromLatin1(text));
            return false;
        }
        // The limit counts Latin-1 bytes. Shorter text is padded to exactly VersionLength, so
        // "1.2" gets eight trailing spaces.
        options.qevVersion = text.leftJustified(SimOptions::VersionLength, ' ');
    }
    options.unit = !parser.isSet(NoUnitOption);
    options.memoryOut = parser.value(MemoryOutOption);
    // Saving replaces the file: a device or a pipe there is left alone.
    if (ConfigFile::IsSpecial(options.memoryOut)) {
        error = QStringLiteral("%1 is not a regular file; it would be replaced, so it is left as it is")
                    .arg(options.memoryOut);
        return false;
    }
    options.pace = parser.isSet(PaceOption);
    if (parser.isSet(SeedOption)) {
        int seed = 0;
        // 0 is refused because a seed of 0 means a new one drawn each run.
        if (!ParseNumber(parser.value(SeedOption), seed) || seed == 0) {
            error = QStringLiteral("seed \"%1\" is not a number from 1 on").arg(parser.value(SeedOption));
            return false;
        }
        options.seed = quint32(seed);
    }
    // Faults keep command-line order, which matters where SimServer uses the first matching fault.
    // The first bad spec stops the loop, with ParseFault's reason left in error.
    for (const QString &spec : parser.values(FaultOption)) {
        SimFault fault { SimFault::RefuseWrites };
        if (!ParseFault(spec, fault, error))
            return false;
        options.faults.append(fault);
    }
    return true;
}
