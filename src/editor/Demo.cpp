/*
 * Builds a paced simulated unit from the shipped memory, opens it over the "demo" pipe and starts
 * it. Only then is the server kept and made the links' default port, so a failed Open leaves
 * DevicePath empty.
 */
#include "Demo.h"

#include "KelmLink.h"
#include "SimServer.h"

DemoUnit::DemoUnit() = default;
DemoUnit::~DemoUnit() = default;

QByteArray DemoUnit::InitialMemory(const QString &programFolder)
{
    // Without Default.b the demo still starts, with an all-zero unit.
    QByteArray memory;
    SimOptions::ShippedUnitMemory(programFolder, memory);
    return memory;
}

bool DemoUnit::Start(const QString &programFolder, QString *error)
{
    SimOptions options;
    options.memory = InitialMemory(programFolder);
    options.qevVersion = "QEV-DEMO1.0";
    options.pace = true; // as long as a real line takes
    auto server = std::make_unique<SimServer>(std::move(options), PipeLine(QStringLiteral("demo")));
    // On failure the local server is destroyed here, and m_server and the default port stay as
    // they were.
    if (!server->Open(error))
        return false;
    server->Start();
    m_server = std::move(server);
    KelmLink::SetDefaultPortName(m_server->DevicePath());
    return true;
}

QString DemoUnit::DevicePath() const
{
    return m_server ? m_server->DevicePath() : QString();
}
