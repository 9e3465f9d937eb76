/*
 * Drives a serial line to a unit with short text commands, each framed as STX, the text, a
 * two-digit hex sum of the text bytes and ETX. The unit answers with a single control byte or a
 * frame of the same shape. OpenLink picks and opens a port. Each exchange first settles the line
 * if an earlier try went wrong, purges the buffers and sends the frame, then waits on the injected
 * clock until the awaited byte count arrives or the line falls quiet. Block reads and writes split
 * a range into chunks and retry each chunk up to Tries times.
 */
#include "KelmLink.h"

#include "LinkChannel.h"
#include "QevPortFinder.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

using std::chrono::milliseconds;

// Each new byte pushes the reply deadline this far ahead, so a reply ends only after this much
// silence or once exactly the awaited count is queued.
constexpr milliseconds ByteGap(250); // silence that ends a reply
constexpr int WriteTimeoutMs = 250;
constexpr int ReadTimeoutMs = 250;
constexpr int PresenceTimeoutMs = 350;
constexpr int VersionTimeoutMs = 250;
constexpr int VersionLength = 11;
// How long one read or write of the port waits for the system.
constexpr int PortReadWaitMs = 10;
constexpr int PortWriteWaitMs = 100;

// Shared by every link in the process. ChoosePort prefers it over the environment and the port
// search, but not over a link's own m_portName.
QString s_defaultPortName;

// Why a reply of two bytes or more is not a valid frame, for the trace.
QString FrameFault(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    if (n < 4)
        return QStringLiteral("too short for a frame (%1 bytes)").arg(n);
    if (quint8(bytes[0]) != KelmLink::STX)
        return QStringLiteral("no STX at the start");
    if (quint8(bytes[n - 1]) != KelmLink::ETX)
        return QStringLiteral("no ETX at the end (%1 bytes: cut off, or more than one reply)").arg(n);
    // Reached only when the framing bytes are right, so the fault left is the sum: the two stated
    // digits are shown beside the sum the text actually gives.
    return QStringLiteral("wrong checksum (the frame says %1%2, the sum is %3)")
        .arg(QChar::fromLatin1(bytes[n - 3]))
        .arg(QChar::fromLatin1(bytes[n - 2]))
        .arg(QString::fromLatin1(KelmLink::ByteToHex(KelmLink::Checksum(bytes.sliced(1, n - 4)))));
}

QString ControlName(quint8 byte)
{
    if (byte == KelmLink::NAK)
        return QStringLiteral("NAK");
    if (byte == KelmLink::ACK)
        return QStringLiteral("ACK");
    return QStringLiteral("byte %1").arg(QString::fromLatin1(KelmLink::ByteToHex(byte)));
}

} // namespace

KelmLink::KelmLink()
    : KelmLink(std::make_shared<SteadyLinkClock>())
{
}

KelmLink::KelmLink(std::shared_ptr<LinkClock> clock)
    : m_clock(std::move(clock))
{
}

KelmLink::~KelmLink()
{
    CloseLink();
}

void KelmLink::SetDefaultPortName(const QString &device)
{
    s_defaultPortName = device;
}

QString KelmLink::DefaultPortName()
{
    return s_defaultPortName;
}

void KelmLink::SetSearchRoots(const QString &sysfsRoot, const QString &devRoot)
{
    m_sysfsRoot = sysfsRoot;
    m_devRoot = devRoot;
}

bool KelmLink::IsOpen() const
{
    return m_port != nullptr;
}

// ---- Channel -------------------------------------------------------------

QString KelmLink::ChoosePort()
{
    // Order of choice: the link's own port name, then the process default, then KELM_PORT, then a
    // search of the set roots for a port with the QEV's USB description.
    if (!m_portName.isEmpty())
        return m_portName;
    if (!s_defaultPortName.isEmpty())
        return s_defaultPortName;
    const QString fromEnvironment = qEnvironmentVariable("KELM_PORT");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return FindPortByDescription(QString::fromLatin1(QevDescription), m_sysfsRoot, m_devRoot);
}

int KelmLink::OpenLink()
{
    // Reopening releases any held port first. Every last-open field is cleared, so a success
    // leaves no stale failure behind.
    if (m_port) {
        m_port->Close();
        m_port.reset();
    }
    m_lastOpenError.clear();
    m_lastOpenFailure = OpenFailure::None;
    m_lastOpenSystemError.clear();
    m_lastOpenErrorNumber = 0;
    m_lastOpenDenied = false;
    m_failedTries = 0;
    m_openedPort = ChoosePort();
    if (m_openedPort.isEmpty()) {
        m_lastOpenFailure = OpenFailure::NoPortFound;
        m_lastOpenError = QStringLiteral("no serial port with the USB description \"%1\"").arg(QString::fromLatin1(QevDescription));
        m_trace.Note(QStringLiteral("open failed: ") + m_lastOpenError);
        return OpenFailed;
    }

    auto port = LinkChannel::ForPort(m_openedPort);
    const LinkChannel::OpenResult opened = port->Open();
    if (opened == LinkChannel::OpenResult::CannotOpen) {
        m_lastOpenErrorNumber = port->ErrorNumber();
        m_lastOpenFailure = OpenFailure::CannotOpen;
        m_lastOpenSystemError = port->ErrorString();
        m_lastOpenError = QStringLiteral("cannot open %1: %2").arg(m_openedPort, port->ErrorString());
        QString group;
        // A denial keeps the CannotOpen failure but adds the owning group to the text; only a port
        // that is not denied but busy is reported as InUse.
        m_lastOpenDenied = port->AccessDenied(group);
        if (m_lastOpenDenied)
            m_lastOpenError += QStringLiteral(" (no read/write access; the port belongs to group %1)").arg(group);
        else if (port->InUse())
            m_lastOpenFailure = OpenFailure::InUse;
        m_trace.Note(QStringLiteral("open failed: ") + m_lastOpenError);
        return OpenFailed;
    }
    m_port = std::move(port);
    m_trace.Note(QStringLiteral("open %1").arg(m_openedPort));

    // The handle stays held after a refused setting; the caller's CloseLink releases it.
    if (opened == LinkChannel::OpenResult::LineSettings) {
        m_lastOpenFailure = OpenFailure::LineSettings;
        m_lastOpenSystemError = m_port->ErrorString();
        m_lastOpenError = QStringLiteral("%1 refused the line settings: %2").arg(m_openedPort, m_port->ErrorString());
        m_trace.Note(QStringLiteral("open failed: ") + m_lastOpenError);
        return OpenFailed;
    }
    // Drops anything buffered before this open, so no earlier bytes are read as a reply.
    PurgeBuffers();
    return Success;
}

void KelmLink::CloseLink()
{
    if (!m_port)
        return;
    m_port->Close();
    m_port.reset();
    m_trace.Note(QStringLiteral("close"));
}

int KelmLink::SendText(const char *text)
{
    if (!m_port)
        return 0;
    QIODevice &device = m_port->Device();
    const qint64 length = qint64(std::strlen(text));
    // A short write counts as nothing sent: 0 is returned, not the part that went out.
    if (device.write(text, length) != length)
        return 0;
    // The whole text goes to the port before the reply wait starts.
    while (device.bytesToWrite() > 0) {
        if (!device.waitForBytesWritten(PortWriteWaitMs))
            return 0;
    }
    return int(length);
}

int KelmLink::ReadAvailable(char *buffer, int maximum)
{
    if (!m_port)
        return 0;
    // Never asks for more than the channel reports queued, so the read waits only for bytes known
    // to be there. With nothing queued it returns 0 at once.
    const int count = std::min(maximum, QueueLength());
    if (count <= 0)
        return 0;
    // Move what the system holds into the channel's buffer, then take it.
    QIODevice &device = m_port->Device();
    // Each wait lasts at most PortReadWaitMs; the loop ends once the device holds count bytes or a
    // wait brings nothing.
    while (device.bytesAvailable() < count && device.waitForReadyRead(PortReadWaitMs)) {
    }
    const qint64 read = device.read(buffer, count);
    return read > 0 ? int(read) : 0;
}

int KelmLink::QueueLength() const
{
    if (!m_port)
        return 0;
    return m_port->QueueLength();
}

bool KelmLink::PurgeBuffers()
{
    if (!m_port)
        return false;
    return m_port->Purge();
}

// ---- Frames --------------------------------------------------------------

QByteArray KelmLink::ByteToHex(quint8 value)
{
    // Uppercase ASCII digits: 48 is '0', and 7 more skips from just past '9' to 'A', so 0x3C
    // becomes "3C".
    auto digit = [](int nibble) { return char(nibble + 48 + (nibble > 9 ? 7 : 0)); };
    const char digits[2] = { digit(value >> 4), digit(value & 15) };
    return QByteArray(digits, 2);
}

int KelmLink::HexDigitValue(char c)
{
    // The inverse for the digits ByteToHex writes: 'A' gives 65-55 = 10, and 'F' gives 15.
    return c <= '9' ? c - 48 : c - 55;
}

quint8 KelmLink::Checksum(QByteArrayView text)
{
    // The sum wraps modulo 256 in the quint8: bytes 0x80 and 0x90 sum to 0x10.
    quint8 sum = 0;
    for (char c : text)
        sum += quint8(c);
    return sum;
}

QByteArray KelmLink::BuildFrame(QByteArrayView text)
{
    // For the text "O" (0x4F) the frame is STX, 'O', '4', 'F', ETX: the text size plus four bytes.
    QByteArray frame;
    frame.reserve(text.size() + 4);
    frame += char(STX);
    frame += text;
    frame += ByteToHex(Checksum(text));
    frame += char(ETX);
    return frame;
}

bool KelmLink::CheckReply(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // Four bytes is the shortest frame: STX, two sum digits and ETX around empty text.
    if (n < 4 || quint8(bytes[0]) != STX || quint8(bytes[n - 1]) != ETX)
        return false;
    const int stated = 16 * HexDigitValue(bytes[n - 3]) + HexDigitValue(bytes[n - 2]);
    return stated == Checksum(bytes.sliced(1, n - 4));
}

quint8 KelmLink::FrameSum() const
{
    // The sum of the last frame sent, recomputed from its text; 0 before any frame is built.
    return m_frame.size() < 4 ? 0 : Checksum(QByteArrayView(m_frame).sliced(1, m_frame.size() - 4));
}

int KelmLink::SendCommand(QByteArrayView text)
{
    // STX, two checksum digits, ETX and the terminator must fit beside the text.
    if (text.isEmpty() || text.size() > FrameSize - 5)
        return 0;
    // The order matters. Late bytes of a failed try are drained first, then the buffers are
    // purged, so the coming reply is not mixed with an old one.
    SettleLine();
    PurgeBuffers();
    m_frame = BuildFrame(text);
    // QByteArray's constData ends in a terminator, which SendText relies on to find the length.
    const int written = SendText(m_frame.constData());
    if (written > 0)
        m_trace.Sent(Frame());
    else
        m_trace.Note(QStringLiteral("not sent (%1): %2").arg(m_port ? QStringLiteral("write failed") : QStringLiteral("link closed"), LinkTrace::HexText(Frame())));
    return written;
}

void KelmLink::TryFailed()
{
    // The next SendCommand settles the line first. m_failedTries counts the tries failed since the
    // last OpenLink.
    m_settleBeforeNext = true;
    ++m_failedTries;
}

void KelmLink::SettleLine()
{
    if (!m_settleBeforeNext || !m_port)
        return;
    m_settleBeforeNext = false;
    // Reads until SettleQuiet passes with no new byte, each byte restarting that span, but never
    // past SettleLimit from the start. The bytes read are dropped and only traced.
    const LinkClock::TimePoint start = m_clock->Now();
    const LinkClock::TimePoint limit = start + SettleLimit;
    LinkClock::TimePoint quietUntil = start + SettleQuiet;
    QByteArray stray;
    for (;;) {
        const LinkClock::TimePoint now = m_clock->Now();
        const LinkClock::TimePoint end = std::min(quietUntil, limit);
        if (now >= end)
            break;
        char buffer[MaxReplyRead];
        const int n = ReadAvailable(buffer, MaxReplyRead);
        if (n > 0) {
            stray.append(buffer, n);
            quietUntil = now + SettleQuiet;
            continue;
        }
        // With nothing queued, waits on the clock for input, at most until the quiet span or the
        // limit ends.
        m_clock->WaitForInput(&m_port->Device(), std::chrono::ceil<milliseconds>(end - now));
    }
    const qint64 spent = std::chrono::duration_cast<milliseconds>(m_clock->Now() - start).count();
    if (stray.isEmpty())
        m_trace.Note(QStringLiteral("line quiet for %1 ms before the next command").arg(spent));
    else
        m_trace.Note(QStringLiteral("late bytes dropped while the line settled (%1 ms%2): %3")
                         .arg(spent)
                         .arg(m_clock->Now() >= limit ? QStringLiteral(", never quiet") : QString())
                         .arg(LinkTrace::HexText(stray)));
}

int KelmLink::ReceiveReply(char *reply, int timeoutMs, int expected)
{
    // A lone control byte is awaited as it is. A frame of N text characters arrives as N+4 bytes,
    // so a read of 16 bytes (32 hex characters) awaits 36.
    const int target = expected < 2 ? expected : expected + 4;

    LinkClock::TimePoint deadline = m_clock->Now() + milliseconds(timeoutMs);
    // Bytes already queued when the wait starts do not extend the deadline; only growth beyond
    // them does.
    int seen = QueueLength();
    for (;;) {
        const LinkClock::TimePoint now = m_clock->Now();
        if (now >= deadline)
            break;
        const int queued = QueueLength();
        if (queued > seen) {
            seen = queued;
            deadline = now + ByteGap;
        }
        // Only the exact count ends the wait early: more bytes than awaited
        // mean a reply that is not the one expected, so it is left to settle.
        if (seen == target)
            break;
        m_clock->WaitForInput(m_port ? &m_port->Device() : nullptr, std::chrono::ceil<milliseconds>(deadline - now));
    }

    char buffer[MaxReplyRead + 2];
    // Takes whatever has arrived, even after a timeout, so a partial or oversized reply is traced
    // and checked rather than left on the line.
    const int n = ReadAvailable(buffer, MaxReplyRead);
    // Anything but the awaited count may leave a reply still on its way.
    if (n != target)
        m_settleBeforeNext = true;
    if (n == 0) {
        m_trace.TimedOut(timeoutMs);
        return 0;
    }
    m_trace.Received(QByteArray(buffer, n));
    if (n == 1) {
        reply[0] = buffer[0];
        return 1;
    }
    // The buffer has two spare bytes, so this terminator fits even after a full MaxReplyRead read.
    buffer[n] = 0;
    if (!CheckReply(QByteArrayView(buffer, n))) {
        m_settleBeforeNext = true;
        m_trace.Note(QStringLiteral("reply not taken: %1").arg(FrameFault(QByteArrayView(buffer, n))));
        return 0;
    }
    // Only the text between STX and the sum digits is returned: n-4 characters, which is 32 for
    // the 36-byte example.
    std::memcpy(reply, buffer + 1, size_t(n - 4));
    return n - 4;
}

int KelmLink::Exchange(QByteArrayView text, char *reply, int timeoutMs, int expected)
{
    // The send's result is not checked: a frame that did not go out is traced by SendCommand and
    // then ends in the reply wait's timeout.
    SendCommand(text);
    return ReceiveReply(reply, timeoutMs, expected);
}

// ---- Transfers -----------------------------------------------------------

int KelmLink::WriteBlock(std::span<const quint8> image, int first, int last)
{
    // The range is inclusive and must lie within the image.
    if (first < 0 || last >= int(image.size()) || first > last)
        return WriteFailed;
    int failures = 0;
    for (int address = first; address <= last;) {
        const int length = std::min(BlockSize, last - address + 1);
        // The command text is W, four hex digits of the address, two of the length, then two per
        // byte. Address 16 with 16 bytes starts "W001010" and is 7+32 characters long.
        QByteArray command = QString::asprintf("W%04X%02X", address, length).toLatin1();
        for (int i = 0; i < length; ++i)
            command += ByteToHex(image[size_t(address + i)]);
        // Only an ACK counts as written. A block that gets no answer (or
        // garbage) on every try is a failed write too, not only one NAKed
        // three times: nothing says the unit stored it, and reporting the
        // write as failed is safer than leaving it to the read-back alone.
        bool acknowledged = false;
        // Each try that brings no ACK marks the line for settling before the next send.
        for (int attempt = 1; attempt <= Tries && !acknowledged; ++attempt) {
            if (attempt > 1)
                m_trace.Retry(attempt, command);
            char reply[ReplyAreaSize];
            const int got = Exchange(command, reply, WriteTimeoutMs, 1);
            acknowledged = got == 1 && quint8(reply[0]) == ACK;
            if (!acknowledged)
                TryFailed();
            if (!acknowledged && got == 1)
                m_trace.Note(QStringLiteral("reply not taken: not ACK but %1").arg(ControlName(quint8(reply[0]))));
            else if (!acknowledged && got > 1)
                m_trace.Note(QStringLiteral("reply not taken: a frame of %1 characters where one ACK byte was awaited").arg(got));
        }
        m_trace.Note(QStringLiteral("block %1..%2 %3").arg(address).arg(address + length - 1)
                         .arg(acknowledged ? QStringLiteral("written") : QStringLiteral("NOT written after %1 tries").arg(Tries)));
        // A failed block does not stop the transfer: the later blocks are still written, and the
        // result reports failure if any one block failed.
        if (!acknowledged)
            ++failures;
        address += length;
    }
    return failures > 0 ? WriteFailed : Success;
}

int KelmLink::ReadBlock(std::span<quint8> image, int first, int last)
{
    if (first < 0 || last >= int(image.size()) || first > last)
        return ReadFailed;
    int failures = 0;
    for (int address = first; address <= last;) {
        const int length = std::min(BlockSize, last - address + 1);
        const QByteArray command = QString::asprintf("R%04X%02X", address, length).toLatin1();
        // Only a valid frame of the awaited length is taken; anything else on
        // every try leaves the bytes as they were and counts as a failure.
        bool read = false;
        for (int attempt = 1; attempt <= Tries && !read; ++attempt) {
            if (attempt > 1)
                m_trace.Retry(attempt, command);
            char reply[ReplyAreaSize];
            // The reply frame carries two hex characters per byte of the block.
            const int got = Exchange(command, reply, ReadTimeoutMs, 2 * length);
            if (got != 2 * length) {
                TryFailed();
                if (got == 1)
                    m_trace.Note(QStringLiteral("reply not taken: %1 where a frame was awaited").arg(ControlName(quint8(reply[0]))));
                else if (got > 1)
                    m_trace.Note(QStringLiteral("reply not taken: wrong length, %1 characters where %2 were awaited").arg(got).arg(2 * length));
                continue;
            }
            // Bytes go into the image only on a reply of the exact length, so a failing block
            // keeps the image's old bytes.
            for (int j = 0; j < length; ++j)
                image[size_t(address + j)] = quint8(16 * HexDigitValue(reply[2 * j]) + HexDigitValue(reply[2 * j + 1]));
            read = true;
        }
        m_trace.Note(QStringLiteral("block %1..%2 %3").arg(address).arg(address + length - 1)
                         .arg(read ? QStringLiteral("read") : QStringLiteral("NOT read after %1 tries").arg(Tries)));
        if (!read)
            ++failures;
        address += length;
    }
    return failures > 0 ? ReadFailed : Success;
}

int KelmLink::ReadImage(std::span<quint8> image)
{
    // Addresses 0 to 255 inclusive: an image shorter than 256 bytes fails the range check, and
    // nothing is read.
    return ReadBlock(image, 0, 255);
}

int KelmLink::CheckPresence()
{
    char reply[ReplyAreaSize];
    // The unit counts as present only when it answers the "O" command with one ACK byte.
    const int got = Exchange("O", reply, PresenceTimeoutMs, 1);
    const bool present = got == 1 && quint8(reply[0]) == ACK;
    if (!present)
        TryFailed();
    if (got == 1 && !present)
        m_trace.Note(QStringLiteral("reply not taken: not ACK but %1").arg(ControlName(quint8(reply[0]))));
    m_trace.Note(present ? QStringLiteral("unit present") : QStringLiteral("unit NOT present"));
    return present ? Success : NoAnswer;
}

int KelmLink::QueryVersion(QByteArray &text)
{
    char reply[ReplyAreaSize];
    // The version is a frame text of exactly VersionLength characters. Any other answer clears the
    // text and marks the try failed.
    if (Exchange("v", reply, VersionTimeoutMs, VersionLength) == VersionLength) {
        text = QByteArray(reply, VersionLength);
        return Success;
    }
    TryFailed();
    text.clear();
    return NoAnswer;
}
