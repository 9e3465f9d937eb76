#include "LinkTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <memory>

namespace {

// A named pipe without a reader as the trace file holds nothing up: the link
// works untraced.
TEST(Trace, ATracePipeNoOneReadsHoldsNothingUp)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("trace-pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    auto sim = StartSimulator();
    qputenv("KELM_TRACE", fifo.toLocal8Bit());
    // Run in a thread of its own so a regression fails the test instead of hanging it.
    auto made = std::async(std::launch::async, [] { return std::make_unique<KelmLink>(); });
    const bool ready = made.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    qunsetenv("KELM_TRACE");
    if (!ready) {
        // Let the stuck open go, so the test can end.
        QFile reader(fifo);
        reader.open(QIODevice::ReadOnly);
        FAIL() << "opening the trace waited for a reader";
    }
    std::unique_ptr<KelmLink> link = made.get();
    link->SetPortName(sim->DevicePath());
    ASSERT_EQ(link->OpenLink(), 0);
    EXPECT_EQ(link->CheckPresence(), 0);
}

} // namespace
