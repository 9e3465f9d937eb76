#pragma once

#include "KelmLink.h"
#include "LinkClock.h"
#include "PtyPair.h"
#include "SimServer.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

// Bytes the far end sends at a given time after the clock's start.
struct Arrival {
    int atMs;
    QByteArray bytes;
};

// A clock that never sleeps: a wait jumps to the next scripted arrival (or to
// the end of the span), writes that arrival into the pty's master side and
// waits, in real time, only until the port has taken the bytes in.
class ScriptedClock : public LinkClock {
public:
    ScriptedClock(int masterFd, std::vector<Arrival> script)
        : m_master(masterFd), m_script(std::move(script))
    {
    }
    TimePoint Now() override { return m_start + m_now; }
    void WaitForInput(QIODevice *port, std::chrono::milliseconds span) override;
    int ElapsedMs() const { return int(m_now.count()); }

private:
    int m_master;
    std::vector<Arrival> m_script;
    size_t m_next = 0;
    TimePoint m_start {};
    std::chrono::milliseconds m_now { 0 };
};

// A clock for a far end that drips its reply a byte at a time, gap apart: a
// wait that has to wait for new input lasts gap, however long the machine
// took to deliver it; input already there when the wait begins costs nothing;
// a wait that sees nothing for a generous real while lasts its whole span.
// Load can then not run out a wait.
// A link on a bare pseudo-terminal whose far end a scripted clock writes.
class ScriptedLineTest : public ::testing::Test {
protected:
    void Open(std::vector<Arrival> script)
    {
        pty.Close();
        ASSERT_TRUE(pty.Open());
        clock = std::make_shared<ScriptedClock>(pty.MasterFd(), std::move(script));
        link = std::make_unique<KelmLink>(clock);
        link->SetPortName(pty.SlavePath());
        ASSERT_EQ(link->OpenLink(), 0) << link->LastOpenError().toStdString();
    }

    PtyPair pty;
    std::shared_ptr<ScriptedClock> clock;
    std::unique_ptr<KelmLink> link;
};

class DripClock : public LinkClock {
public:
    explicit DripClock(std::chrono::milliseconds gap)
        : m_gap(gap)
    {
    }
    TimePoint Now() override { return TimePoint {} + m_now; }
    void WaitForInput(QIODevice *port, std::chrono::milliseconds span) override;

private:
    std::chrono::milliseconds m_gap;
    std::chrono::milliseconds m_now { 0 };
};

// A far end that answers each frame it receives with the next scripted reply
// (an empty reply is silence), on its own thread.
class ScriptedDevice {
public:
    ScriptedDevice(PtyPair &pty, QList<QByteArray> replies);
    ~ScriptedDevice();

private:
    void Run();
    PtyPair &m_pty;
    QList<QByteArray> m_replies;
    int m_stop[2] = { -1, -1 };
    std::thread m_thread;
};

// The line an in-process simulator serves.
enum class SimLineKind { PseudoTerminal, Pipe };
inline void PrintTo(SimLineKind kind, std::ostream *out)
{
    *out << (kind == SimLineKind::Pipe ? "Pipe" : "PseudoTerminal");
}
// A pipe line under a name no other line of the process has.
std::unique_ptr<SimLine> NewTestPipeLine();

// An in-process simulator with the chosen fault specs.
std::unique_ptr<SimServer> StartSimulator(const QStringList &faults = {}, SimOptions options = SimOptions(),
                                          SimLineKind line = SimLineKind::PseudoTerminal);

QByteArray Bytes(std::initializer_list<int> values);
