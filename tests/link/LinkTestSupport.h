#pragma once

#include "KelmLink.h"
#include "LinkClock.h"
#include "SimServer.h"
#include "TestLine.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// Bytes the far end sends at a given time after the clock's start.
struct Arrival {
    int atMs;
    QByteArray bytes;
};

// A clock that never sleeps: a wait jumps to the next scripted arrival (or to
// the end of the span), sends that arrival from the line's far end and waits,
// in real time, only until the link's device has taken the bytes in.
class ScriptedClock : public LinkClock {
public:
    ScriptedClock(SimLine *farEnd, std::vector<Arrival> script)
        : m_farEnd(farEnd), m_script(std::move(script))
    {
    }
    TimePoint Now() override { return m_start + m_now; }
    void WaitForInput(QIODevice *port, std::chrono::milliseconds span) override;
    int ElapsedMs() const { return int(m_now.count()); }

private:
    SimLine *m_farEnd;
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
// A link on a bare line (TestLine.h) whose far end a scripted clock writes;
// each Open starts on a new line.
class ScriptedLineTest : public ::testing::Test {
protected:
    void Open(std::vector<Arrival> script)
    {
        link.reset();
        line = NewSimLine();
        QString error;
        ASSERT_TRUE(line->Open(&error)) << error.toStdString();
        clock = std::make_shared<ScriptedClock>(line.get(), std::move(script));
        link = std::make_unique<KelmLink>(clock);
        link->SetPortName(line->Name());
        ASSERT_EQ(link->OpenLink(), 0) << link->LastOpenError().toStdString();
    }

    std::unique_ptr<SimLine> line;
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

// A far end that answers each frame it receives on the open line with the
// next scripted reply (an empty reply is silence), on its own thread. Its end
// stops the line for good: the next device needs a new line.
class ScriptedDevice {
public:
    ScriptedDevice(SimLine &line, QList<QByteArray> replies);
    ~ScriptedDevice();

private:
    void Run();
    SimLine &m_line;
    QList<QByteArray> m_replies;
    std::thread m_thread;
};

// An in-process simulator with the chosen fault specs.
std::unique_ptr<SimServer> StartSimulator(const QStringList &faults = {}, SimOptions options = SimOptions(),
                                          SimLineKind line = DefaultSimLineKind());

QByteArray Bytes(std::initializer_list<int> values);
