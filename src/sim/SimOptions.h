#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QCommandLineParser;

// One misbehaviour of the simulated QEV and unit (option --fault).
struct SimFault {
    enum Kind {
        NakWrites,      // "nak-writes:N": NAK the first N tries of each write block
        RefuseWrites,   // "refuse-writes": NAK every write
        SilentBlock,    // "silent:ADDR": no answer to reads or writes of the block at ADDR
        BadChecksum,    // "bad-checksum:ADDR": wrong checksum on reads at ADDR
        ShortRead,      // "short-read[:ADDR]": read frames one payload byte short
        Drip,           // "drip[:MS]": reply bytes MS (200) ms apart
        SilentPresence, // "silent-presence": no answer to "O"
        HangUp,         // "hangup:N": hang up after N commands
        ForgetWrites,   // "forget-writes[:ADDR]": ACK writes (of the block at ADDR) but keep the old bytes
        CorruptAfterWrite, // "corrupt-after-write:ADDR": after every write the byte at ADDR is not what it should be
        Late,           // "late[:N][@MS]": answer command N (every command) MS (262) ms after it came
        Jitter,         // "jitter[:LO-HI]": answer every command after LO..HI (150-300) ms, drawn anew each time
        GarbleRead,     // "garble-read:ADDR": reads of the block at ADDR answer a wrong first byte, another each time
        GarbleReadOnce, // "garble-read-once:ADDR": only the first read of the block at ADDR does
    };
    Kind kind;
    int value = -1; // N, ADDR or MS; -1 where a kind takes none (any address, every command)
    int delayMs = 0;    // late, jitter: the shortest delay of a reply
    int delayMaxMs = 0; // late, jitter: the longest
};

struct SimOptions {
    static constexpr int MemorySize = 256;
    static constexpr int VersionLength = 11;

    QByteArray memory = DefaultMemory();
    QByteArray qevVersion = "QEV-SIM 1.0";
    bool unit = true;   // false: the QEV answers "v", the unit nothing
    QString memoryOut;  // rewritten after every write when set
    bool pace = false;  // take as long as a real 57600-baud 8N2 line
    quint32 seed = 0;   // of the jitter's random delays; 0 draws one
    QList<SimFault> faults;

    // Zeros, with product type 7 and program version 2.8 (build 1) in the factory area.
    static QByteArray DefaultMemory();
    // A unit as it leaves the factory: the shipped Default.b of the program
    // folder with a serial number, production date, radio codes, program
    // version 2.8 and a valid CRC. False (with DefaultMemory() in memory)
    // when Default.b cannot be read.
    static bool ShippedUnitMemory(const QString &programFolder, QByteArray &memory);
};

// "kind[:value]" as described in FaultSyntaxHelp(); false with a reason when the text is not one.
bool ParseFault(const QString &text, SimFault &fault, QString &error);
// The spec text of a fault, as ParseFault reads it.
QString FaultSpec(const SimFault &fault);
QString FaultSyntaxHelp();

// The simulator's options on a parser, so kelm-sim and any other front end
// share them; ReadSimOptions turns the parsed values into options. Without
// --image or --blank the unit is the shipped one of programFolder.
void AddSimOptions(QCommandLineParser &parser);
bool ReadSimOptions(const QCommandLineParser &parser, SimOptions &options, QString &error,
                    const QString &programFolder);
