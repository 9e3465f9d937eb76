/*
 * Serves the simulated QEV and unit on a SimLine. Serve reads bytes, either on the caller's thread
 * or on a thread from Start. TakeBytes cuts those bytes into STX…ETX frames, Handle checks each
 * frame and asks Answer for the reply, and Reply sends it after any fault delay or pacing. The
 * memory and the command log are shared with other threads under a mutex, which Memory() and
 * Commands() take. Each accepted write saves the memory to the --memory-out file.
 */
#include "SimServer.h"

#include "ConfigFile.h"
#include "KelmLink.h"

#include <QSaveFile>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace {

using namespace std::chrono;

// One character on a 57600-baud line with 8 data bits, 2 stop bits and a start bit.
constexpr nanoseconds CharacterTime(11 * 1000000000LL / 57600);

// Only 0-9 and upper-case A-F count, so "0a" fails. Text too short for the digits fails without
// reading past its end. For example, "R00F808" from 1 with 4 digits gives 0x00F8, which is 248.
bool ParseHex(const QByteArray &text, int from, int digits, int &value)
{
    value = 0;
    if (from + digits > text.size())
        return false;
    for (int i = from; i < from + digits; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
        value = value * 16 + KelmLink::HexDigitValue(c);
    }
    return true;
}

} // namespace

// A seed of 0 draws one from std::random_device, so only a set seed repeats jitter delays. The
// memory is cut or zero-padded to exactly MemorySize bytes.
SimServer::SimServer(SimOptions options, std::unique_ptr<SimLine> line)
    : m_options(std::move(options))
    , m_line(std::move(line))
    , m_random(m_options.seed != 0 ? m_options.seed : std::random_device()())
    , m_memory(m_options.memory.left(SimOptions::MemorySize).leftJustified(SimOptions::MemorySize, '\0'))
{
}

SimServer::~SimServer()
{
    Stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool SimServer::Open(QString *error)
{
    if (!m_line->Open(error))
        return false;
    // Saving at once makes the --memory-out file hold the starting memory before any write
    // arrives.
    SaveMemory();
    return true;
}

void SimServer::Start()
{
    m_thread = std::thread([this] { Serve(); });
}

void SimServer::Stop()
{
    m_line->Stop();
}

// m_finish is set before the stop, so Serve takes in the bytes already waiting and their commands
// still act on memory and the log before the join.
void SimServer::Finish()
{
    m_finish = true;
    Stop();
    if (m_thread.joinable())
        m_thread.join();
}

QByteArray SimServer::Memory() const
{
    std::lock_guard lock(m_mutex);
    return m_memory;
}

QList<QByteArray> SimServer::Commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

void SimServer::Serve()
{
#if defined(__linux__)
    // Pacing sleeps a few milliseconds per frame; the default timer slack of
    // 50 us per sleep would add up to a visible share of that.
    if (m_options.pace)
        prctl(PR_SET_TIMERSLACK, 1UL);
#endif
    char buffer[256];
    // A receive count of 0 or less ends serving.
    while (m_line->IsOpen()) {
        const int n = m_line->Receive(buffer, int(sizeof buffer));
        if (n <= 0) {
            if (m_finish)
                TakeWaitingBytes();
            return;
        }
        TakeBytes(buffer, n, Clock::now());
    }
}

void SimServer::TakeWaitingBytes()
{
    // The stop request stays readable, so every reply's pause ends at once
    // and nothing more is written back.
    char buffer[256];
    while (m_line->IsOpen()) {
        const int n = m_line->ReceiveWaiting(buffer, int(sizeof buffer));
        if (n <= 0)
            return;
        TakeBytes(buffer, n, Clock::now());
    }
}

// Bytes before an STX are dropped, and a buffer with no STX is cleared. One chunk may hold several
// frames, each handled in turn.
void SimServer::TakeBytes(const char *data, int size, Clock::time_point arrival)
{
    if (m_pending.isEmpty())
        m_frameStart = arrival;
    m_pending.append(data, size);
    for (;;) {
        const qsizetype start = m_pending.indexOf(char(KelmLink::STX));
        if (start < 0) {
            m_pending.clear();
            return;
        }
        m_pending.remove(0, start);
        const qsizetype end = m_pending.indexOf(char(KelmLink::ETX));
        if (end < 0)
            return;
        const QByteArray frame = m_pending.left(end + 1);
        m_pending.remove(0, end + 1);
        Handle(frame, m_frameStart);
        if (!m_line->IsOpen())
            return;
        // The next frame counts as arriving after the previous reply, so a delay already slept is
        // not counted again for it.
        m_frameStart = Clock::now();
    }
}

void SimServer::Handle(const QByteArray &frame, Clock::time_point arrival)
{
    // Every frame counts, bad ones included. With hangup:2, two frames are answered and the line
    // hangs up when the third arrives.
    ++m_commandCount;
    if (HasFault(SimFault::HangUp) && m_commandCount > FaultValue(SimFault::HangUp)) {
        m_hungUp = true;
        m_line->HangUp();
        return;
    }
    QByteArray answer;
    if (!KelmLink::CheckReply(frame)) {
        answer = QByteArray(1, char(KelmLink::NAK));
    } else {
        const QByteArray text = frame.mid(1, frame.size() - 4);
        {
            std::lock_guard lock(m_mutex);
            m_commands.append(text);
        }
        answer = Answer(text);
    }
    // An empty answer means silence. Otherwise the reply is due no earlier than the fault delay
    // after arrival.
    if (!answer.isEmpty())
        Reply(answer, arrival + frame.size() * CharacterTime, arrival + ReplyDelay());
}

// The first late or jitter fault in the list that applies decides. A late:N for another command is
// skipped, so a later fault may still apply. For example, late:3@500 gives 500 ms for the third
// command and 0 for the others.
milliseconds SimServer::ReplyDelay()
{
    for (const SimFault &fault : m_options.faults) {
        if (fault.kind == SimFault::Late && (fault.value < 0 || fault.value == m_commandCount))
            return milliseconds(fault.delayMs);
        if (fault.kind == SimFault::Jitter)
            return milliseconds(std::uniform_int_distribution<int>(fault.delayMs, fault.delayMaxMs)(m_random));
    }
    return milliseconds(0);
}

QByteArray SimServer::Answer(const QByteArray &text)
{
    const QByteArray nak(1, char(KelmLink::NAK));
    if (text == "v")
        return KelmLink::BuildFrame(m_options.qevVersion);
    if (!m_options.unit)
        return QByteArray();
    if (text == "O")
        return HasFault(SimFault::SilentPresence) ? QByteArray() : QByteArray(1, char(KelmLink::ACK));
    int address = 0;
    int count = 0;
    // Commands are a letter, four hex address digits and two hex count digits. The silent check
    // comes before the range check, so a silenced address gets no reply even with count 0 or a
    // block past the memory.
    if (text.size() < 7 || !ParseHex(text, 1, 4, address) || !ParseHex(text, 5, 2, count))
        return nak;
    if (HasFault(SimFault::SilentBlock, address))
        return QByteArray();
    if (count == 0 || address + count > SimOptions::MemorySize)
        return nak;
    if (text[0] == 'R' && text.size() == 7)
        return AnswerRead(address, count);
    if (text[0] == 'W' && text.size() == 7 + 2 * count)
        return AnswerWrite(address, count, text.mid(7));
    return nak;
}

QByteArray SimServer::AnswerRead(int address, int count)
{
    QByteArray payload;
    {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < count; ++i)
            payload += KelmLink::ByteToHex(quint8(m_memory[address + i]));
    }
    // A frame with a valid checksum around a wrong byte: only the image's own checks can see it.
    const int garbled = ++m_reads[address];
    // Each address keeps its own read count, and the first byte is XORed with it. A stored 0x3C
    // reads as 0x3D, then 0x3E, then 0x3F.
    if (HasFault(SimFault::GarbleRead, address) || (garbled == 1 && HasFault(SimFault::GarbleReadOnce, address)))
        payload.replace(0, 2, KelmLink::ByteToHex(quint8(quint8(m_memory[address]) ^ quint8(garbled))));
    if (HasFault(SimFault::ShortRead, address))
        payload.chop(1);
    QByteArray frame = KelmLink::BuildFrame(payload);
    if (HasFault(SimFault::BadChecksum, address)) {
        const qsizetype low = frame.size() - 2;
        frame[low] = frame[low] == '0' ? '1' : '0';
    }
    return frame;
}

QByteArray SimServer::AnswerWrite(int address, int count, const QByteArray &data)
{
    const QByteArray nak(1, char(KelmLink::NAK));
    if (HasFault(SimFault::RefuseWrites))
        return nak;
    // Tries are counted per address over the whole run, so nak-writes:2 NAKs the first two writes
    // to each block and ACKs the third.
    if (HasFault(SimFault::NakWrites) && ++m_writeTries[address] <= FaultValue(SimFault::NakWrites))
        return nak;
    // The ACK comes before the data is even parsed, so memory and the memory-out file stay
    // unchanged.
    if (HasFault(SimFault::ForgetWrites, address))
        return QByteArray(1, char(KelmLink::ACK));
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        int value = 0;
        if (!ParseHex(data, 2 * i, 2, value))
            return nak;
        bytes += char(value);
    }
    {
        std::lock_guard lock(m_mutex);
        const int corrupted = FaultValue(SimFault::CorruptAfterWrite);
        // The byte is recorded once, before this write changes anything. An address outside the
        // memory leaves the fault without effect.
        if (corrupted >= 0 && corrupted < SimOptions::MemorySize && m_intendedByte < 0)
            m_intendedByte = quint8(m_memory[corrupted]);
        m_memory.replace(address, count, bytes);
        if (m_intendedByte >= 0) {
            // A write covering that address updates the byte it should hold. The memory always
            // keeps the inverse, so an intended 0x5A reads as 0xA5.
            if (corrupted >= address && corrupted < address + count)
                m_intendedByte = quint8(bytes[corrupted - address]);
            m_memory[corrupted] = char(~m_intendedByte);
        }
    }
    // Called outside the lock's scope because Memory() takes the same lock.
    SaveMemory();
    return QByteArray(1, char(KelmLink::ACK));
}

void SimServer::Reply(const QByteArray &bytes, Clock::time_point commandEnd, Clock::time_point notBefore)
{
    // On a real line the command's last byte arrives this long after its
    // first, and the reply's last byte as long again after that. One sleep
    // covers both, so the pacing adds a single wake-up per exchange. A
    // delayed reply holds the thread, so the commands behind it wait too.
    Clock::time_point due = notBefore;
    // For example, a 10-byte command and a 3-byte reply take 13 characters of about 191 us each,
    // so the reply is due about 2.5 ms after the command's first byte.
    if (m_options.pace)
        due = std::max(due, Clock::time_point(commandEnd + bytes.size() * CharacterTime));
    const auto now = Clock::now();
    // A pause ended by a stop drops the reply.
    if (due > now && !m_line->Pause(due - now))
        return;
    const bool drip = HasFault(SimFault::Drip);
    // drip sends one byte at a time, FaultValue(Drip) ms apart, which is 200 by default.
    const qsizetype step = drip ? 1 : bytes.size();
    for (qsizetype i = 0; i < bytes.size(); i += step) {
        if (drip && i > 0 && !m_line->Pause(milliseconds(FaultValue(SimFault::Drip))))
            return;
        if (!m_line->Send(QByteArrayView(bytes).sliced(i, step)))
            return;
    }
}

bool SimServer::HasFault(SimFault::Kind kind, int address) const
{
    for (const SimFault &fault : m_options.faults) {
        if (fault.kind != kind)
            continue;
        // These six kinds match when the fault's value is -1 or equals the address. Every other
        // kind matches on kind alone.
        const bool addressed = kind == SimFault::SilentBlock || kind == SimFault::BadChecksum || kind == SimFault::ShortRead
            || kind == SimFault::ForgetWrites || kind == SimFault::GarbleRead || kind == SimFault::GarbleReadOnce;
        if (!addressed || fault.value < 0 || fault.value == address)
            return true;
    }
    return false;
}

// Only the first fault of a kind is read, and -1 means none is set.
int SimServer::FaultValue(SimFault::Kind kind) const
{
    for (const SimFault &fault : m_options.faults) {
        if (fault.kind == kind)
            return fault.value;
    }
    return -1;
}

void SimServer::SaveMemory()
{
    // Whatever took the name since the start is not replaced either.
    if (m_options.memoryOut.isEmpty() || ConfigFile::IsSpecial(m_options.memoryOut))
        return;
    // QSaveFile replaces the target only on commit. Open and write failures are ignored.
    QSaveFile file(m_options.memoryOut);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(Memory());
        file.commit();
    }
}
