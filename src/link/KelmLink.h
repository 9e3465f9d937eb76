#pragma once

#include "LinkClock.h"
#include "LinkTrace.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <memory>
#include <span>

class LinkChannel;

// The link to the KELM unit through the QEV: the channel (the serial port, or
// the pipe to a simulated unit), the framed command protocol and the block
// transfers of the unit's memory. A device command opens it, works, and
// closes it on every way out.
class KelmLink {
public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ETX = 0x03;
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 NAK = 0x15;

    // The QEV's USB product string.
    static constexpr const char *QevDescription = "Vorn QEV - Active USB Interface";

    static constexpr int FrameSize = 100;
    static constexpr int ReplyAreaSize = 46; // every caller's reply area
    static constexpr int MaxReplyRead = 50;  // bytes taken from the line per reply
    static constexpr int BlockSize = 16;
    static constexpr int Tries = 3;

    // A reply that comes after its wait has ended (a slow unit was seen
    // answering after 262 ms) would otherwise be read by the next command:
    // the purge before that command runs before the late bytes are there, and
    // a read reply carries no address, so a later block would store another
    // block's bytes and the command would report success over a wrong image.
    // So after any try that did not end with exactly its awaited reply
    // (nothing, a wrong length, a bad frame, NAK or another byte), the next
    // command is sent only once the line has been quiet for SettleQuiet, and
    // the input is cleared again then; bytes arriving meanwhile are dropped
    // and restart the quiet time. The try itself already waited 250 ms, so a
    // reply up to about 500 ms late is caught. A line that never falls quiet
    // is given up on after SettleLimit and the command sent all the same
    // (its own reply check then fails). The three tries per block and every
    // reply wait stay as they are, and an exchange that got its reply leaves
    // nothing to settle, so a healthy unit is exactly as fast as without it.
    static constexpr std::chrono::milliseconds SettleQuiet { 250 };
    static constexpr std::chrono::milliseconds SettleLimit { 2000 };

    // Result codes of OpenLink and the transfers.
    enum Result {
        Success = 0,
        OpenFailed = 1,
        NoAnswer = 2,
        ReadFailed = 4,
        WriteFailed = 5,
    };

    KelmLink();
    explicit KelmLink(std::shared_ptr<LinkClock> clock);
    ~KelmLink();
    KelmLink(const KelmLink &) = delete;
    KelmLink &operator=(const KelmLink &) = delete;

    // Where OpenLink looks for the QEV. A named port (this link's own, else
    // the process-wide default, else KELM_PORT) is opened directly; otherwise
    // the port is found by the QEV's product string under the sysfs root.
    void SetPortName(const QString &device) { m_portName = device; }
    static void SetDefaultPortName(const QString &device);
    static QString DefaultPortName();
    void SetSearchRoots(const QString &sysfsRoot, const QString &devRoot);
    // The port the last OpenLink used (empty when none was found).
    QString PortName() const { return m_openedPort; }
    // Why the last OpenLink failed, in words (for the trace); empty after a success.
    QString LastOpenError() const { return m_lastOpenError; }
    // The same as a kind and the system's own words, for a message in the user's language.
    // InUse: another process holds the port (its lock file, or exclusive use).
    enum class OpenFailure { None, NoPortFound, CannotOpen, InUse, LineSettings };
    OpenFailure LastOpenFailure() const { return m_lastOpenFailure; }
    QString LastOpenSystemError() const { return m_lastOpenSystemError; }
    // The system's error number behind LastOpenSystemError (0 when none is known),
    // so the reason can be given in the interface language.
    int LastOpenErrorNumber() const { return m_lastOpenErrorNumber; }
    // True when the last OpenLink found the port but was refused access to it.
    bool LastOpenDenied() const { return m_lastOpenDenied; }
    bool IsOpen() const;

    // Channel.
    int OpenLink();
    void CloseLink();
    int SendText(const char *text);
    int ReadAvailable(char *buffer, int maximum);
    int QueueLength() const;
    bool PurgeBuffers();

    // Frames.
    int SendCommand(QByteArrayView text);
    int ReceiveReply(char *reply, int timeoutMs, int expected);
    int Exchange(QByteArrayView text, char *reply, int timeoutMs, int expected);
    static bool CheckReply(QByteArrayView bytes);
    // The checksum of a frame's text: the sum of its bytes, modulo 256.
    static quint8 Checksum(QByteArrayView text);
    static QByteArray ByteToHex(quint8 value);
    static int HexDigitValue(char c);
    // A whole frame around a text, as SendCommand builds it.
    static QByteArray BuildFrame(QByteArrayView text);

    // The last frame SendCommand built, its length and its text's checksum.
    QByteArray Frame() const { return m_frame; }
    quint8 FrameLength() const { return quint8(m_frame.size()); }
    quint8 FrameSum() const;

    // Transfers over an image indexed by device address; first and last are
    // both included.
    int WriteBlock(std::span<const quint8> image, int first, int last);
    int ReadBlock(std::span<quint8> image, int first, int last);
    int ReadImage(std::span<quint8> image);
    int CheckPresence();
    int QueryVersion(QByteArray &text);

    // Tries of the transfers, presence check and version query since the
    // last OpenLink that did not end with their awaited reply.
    int FailedTries() const { return m_failedTries; }

    // A line of the caller's own in the protocol trace (a command's result).
    void TraceNote(const QString &text) { m_trace.Note(text); }

private:
    QString ChoosePort();
    void SettleLine();
    void TryFailed();

    std::shared_ptr<LinkClock> m_clock;
    std::unique_ptr<LinkChannel> m_port; // the serial port, or the pipe to a simulated unit
    LinkTrace m_trace;
    QString m_portName;
    QString m_sysfsRoot = QStringLiteral("/sys");
    QString m_devRoot = QStringLiteral("/dev");
    QString m_openedPort;
    QString m_lastOpenError;
    OpenFailure m_lastOpenFailure = OpenFailure::None;
    int m_lastOpenErrorNumber = 0;
    QString m_lastOpenSystemError;
    bool m_lastOpenDenied = false;

    // Set by a try that did not end with exactly its awaited reply; the next
    // SendCommand settles the line first.
    bool m_settleBeforeNext = false;
    int m_failedTries = 0;

    QByteArray m_frame;
};
