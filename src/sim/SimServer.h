#pragma once

#include "SimLine.h"
#include "SimOptions.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

// The simulated QEV with a KELM unit behind it, serving the unit's command
// protocol on a line: a pseudo-terminal unless another line is given.
// Serve() runs on the calling thread (the kelm-sim process); Start() runs it
// on a thread of its own (tests, demo mode).
class SimServer {
public:
    explicit SimServer(SimOptions options = SimOptions(), std::unique_ptr<SimLine> line = PseudoTerminalLine());
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    bool Open(QString *error = nullptr);
    // What a link names as its port: the pseudo-terminal's path or the pipe's name.
    QString DevicePath() const { return m_line->Name(); }

    void Start();
    void Serve();
    // Ends Serve(); safe to call from a signal handler.
    void Stop();
    // Handles every command already on the line (for their effect on the
    // memory: a delayed reply is not sent any more), then ends the thread
    // Start() began and returns. Memory() is then final however late the
    // thread got to run.
    void Finish();
    bool HungUp() const { return m_hungUp; }

    // Snapshots, safe while the server runs.
    QByteArray Memory() const;
    QList<QByteArray> Commands() const; // command texts received, valid frames only

private:
    using Clock = std::chrono::steady_clock;

    void TakeBytes(const char *data, int size, Clock::time_point arrival);
    void TakeWaitingBytes();
    void Handle(const QByteArray &frame, Clock::time_point arrival);
    QByteArray Answer(const QByteArray &text);
    QByteArray AnswerRead(int address, int count);
    QByteArray AnswerWrite(int address, int count, const QByteArray &data);
    void Reply(const QByteArray &bytes, Clock::time_point commandEnd, Clock::time_point notBefore);
    // How long after its arrival the current command is answered (late, jitter).
    std::chrono::milliseconds ReplyDelay();
    bool HasFault(SimFault::Kind kind, int address = -1) const;
    int FaultValue(SimFault::Kind kind) const;
    void SaveMemory();

    SimOptions m_options;
    std::unique_ptr<SimLine> m_line;
    std::thread m_thread;
    std::atomic<bool> m_hungUp { false };
    std::atomic<bool> m_finish { false };

    QByteArray m_pending;
    Clock::time_point m_frameStart;
    int m_commandCount = 0;
    std::mt19937 m_random;
    QHash<int, int> m_writeTries; // per block start address
    QHash<int, int> m_reads;      // reads answered, per block start address
    // corrupt-after-write: the value the writes left at the address, before the fault.
    int m_intendedByte = -1;

    mutable std::mutex m_mutex; // guards m_memory and m_commands
    QByteArray m_memory;
    QList<QByteArray> m_commands;
};
