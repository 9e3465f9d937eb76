/*
 * Provides test doubles for the link: two clocks that replace real time in its reply waits, a far
 * end that answers frames on its own thread, and a starter for an in-process simulator.
 * ScriptedClock drives the line's far end itself, sending each scripted arrival when virtual time
 * reaches it. DripClock instead charges virtual time by what the real port delivers.
 */
#include "LinkTestSupport.h"

#include <QIODevice>

#include <gtest/gtest.h>

#include <algorithm>

void ScriptedClock::WaitForInput(QIODevice *port, std::chrono::milliseconds span)
{
    const std::chrono::milliseconds end = m_now + span;
    // With no arrival left, or the next one past this wait's end, the whole span passes and
    // nothing is sent.
    if (m_next >= m_script.size() || std::chrono::milliseconds(m_script[m_next].atMs) > end) {
        m_now = end;
        return;
    }
    const Arrival &arrival = m_script[m_next++];
    m_now = std::max(m_now, std::chrono::milliseconds(arrival.atMs));
    // The link may have read or cleared earlier arrivals meanwhile.
    const qint64 awaited = (port ? port->bytesAvailable() : 0) + arrival.bytes.size();
    ASSERT_NE(m_farEnd, nullptr) << "bytes scripted for a link on no line";
    ASSERT_TRUE(m_farEnd->Send(arrival.bytes));
    // Blocks in real time until the device holds what it had plus this arrival, or until 2 s bring
    // nothing more.
    while (port && port->bytesAvailable() < awaited && port->waitForReadyRead(2000)) {
    }
}

void DripClock::WaitForInput(QIODevice *port, std::chrono::milliseconds span)
{
    constexpr int RealWaitMs = 5000;
    if (!port || !port->isOpen()) {
        m_now += span;
        return;
    }
    // A byte already on the line cost no waiting: the caller was late to look,
    // the far end was not late to send.
    if (port->waitForReadyRead(0))
        return;
    // The wait is charged at most the drip gap when a byte comes within 5 s of real time, and the
    // full span otherwise.
    m_now += port->waitForReadyRead(RealWaitMs) ? std::min(span, m_gap) : span;
}

ScriptedDevice::ScriptedDevice(SimLine &line, QList<QByteArray> replies)
    : m_line(line), m_replies(std::move(replies))
{
    // m_line and m_replies are declared before m_thread, so they are built before Run starts on
    // the new thread.
    m_thread = std::thread([this] { Run(); });
}

ScriptedDevice::~ScriptedDevice()
{
    m_line.Stop();
    m_thread.join();
}

void ScriptedDevice::Run()
{
    QByteArray pending;
    char buffer[256];
    int n;
    while ((n = m_line.Receive(buffer, sizeof buffer)) > 0) {
        pending.append(buffer, n);
        qsizetype end;
        // Each ETX ends one frame; frames beyond the scripted replies get silence.
        while ((end = pending.indexOf(char(KelmLink::ETX))) >= 0) {
            pending.remove(0, end + 1);
            const QByteArray reply = m_replies.isEmpty() ? QByteArray() : m_replies.takeFirst();
            if (!reply.isEmpty()) {
                EXPECT_TRUE(m_line.Send(reply));
            }
        }
    }
}

std::unique_ptr<SimServer> StartSimulator(const QStringList &faults, SimOptions options, SimLineKind line)
{
    for (const QString &spec : faults) {
        SimFault fault { SimFault::RefuseWrites };
        QString error;
        EXPECT_TRUE(ParseFault(spec, fault, error)) << error.toStdString();
        options.faults.append(fault);
    }
    auto server = std::make_unique<SimServer>(std::move(options), NewSimLine(line));
    QString error;
    EXPECT_TRUE(server->Open(&error)) << error.toStdString();
    server->Start();
    return server;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes += char(v);
    return bytes;
}
