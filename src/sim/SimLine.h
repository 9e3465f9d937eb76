#pragma once

#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <memory>

// The simulator's end of the line it serves: a pseudo-terminal that a link
// opens by its path (kelm-sim, most tests), or a pipe inside this process
// that a link opens by its registered name (--demo, on every system).
class SimLine {
public:
    virtual ~SimLine() = default;

    virtual bool Open(QString *error) = 0;
    // What a link names as its port to reach this line.
    virtual QString Name() const = 0;
    virtual bool IsOpen() const = 0;
    // Blocks until bytes come and returns their count; 0 once asked to stop.
    virtual int Receive(char *buffer, int size) = 0;
    // The bytes already there, without waiting; 0 when there are none.
    virtual int ReceiveWaiting(char *buffer, int size) = 0;
    virtual bool Send(QByteArrayView bytes) = 0;
    // Sleeps the span, but wakes at once when asked to stop (then false).
    virtual bool Pause(std::chrono::nanoseconds span) = 0;
    // Ends Receive and Pause; safe to call from a signal handler.
    virtual void Stop() = 0;
    // Drops the line as an unplugged device would.
    virtual void HangUp() = 0;
};

// A pseudo-terminal (POSIX systems only).
std::unique_ptr<SimLine> PseudoTerminalLine();
// A BytePipe registered under the name.
std::unique_ptr<SimLine> PipeLine(const QString &name);
