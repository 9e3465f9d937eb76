// Names Windows keeps for devices where a file is expected: reading the
// console (CON) would wait for a person to type, and the null device (NUL)
// reads as empty and swallows every write. (Serial ports such as COM1 stay
// out: on a technician's PC one of them may be the QEV.)
#include "BadFilesFixture.h"

#include "ConfigFile.h"
#include "KelmIni.h"

#include <chrono>
#include <future>
#include <thread>
#include <tuple>

namespace {

TEST_F(BadFiles, DeviceNamesWhereAFileIsExpectedAreRefusedWithoutWaiting)
{
    for (const char *device : {"CON", "NUL", "NUL.Kelm", "con.ini", "CONIN$"}) {
        SCOPED_TRACE(device);
        const QString name = Path(QLatin1String(device));
        // A read that waits (for ever, on a console) is left behind on its own
        // thread: the test fails instead of hanging. The deadline is generous
        // for a busy machine; a read that is refused takes milliseconds.
        std::packaged_task<std::tuple<int, int, int, QString, bool>()> task([name] {
            ImageBuffer image = Filled(0x5A);
            const int loaded = ConfigFile::LoadDefault(name, image);
            const int opened = ConfigFile::LoadOpened(name, image);
            const int dropped = ConfigFile::LoadDropped(name, image);
            KelmIni ini;
            ini.SetPath(name);
            const QString setting =
                ini.ReadSetting(QStringLiteral("Setup"), QStringLiteral("AppVersion"), QStringLiteral("none"));
            const bool untouched = image == Filled(0x5A);
            return std::make_tuple(loaded, opened, dropped, setting, untouched);
        });
        auto reads = task.get_future();
        std::thread worker(std::move(task));
        if (reads.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            worker.detach();
            FAIL() << "a read waits";
        }
        worker.join();
        const auto [loaded, opened, dropped, setting, untouched] = reads.get();
        EXPECT_EQ(loaded, 11411);
        EXPECT_NE(opened, 0);
        EXPECT_NE(dropped, 0);
        EXPECT_EQ(setting, QStringLiteral("none"));
        EXPECT_TRUE(untouched);

        ImageBuffer image = Filled(0x5A);
        QString reason;
        EXPECT_FALSE(ConfigFile::Save(image, name, &reason)) << "saved into a device";
    }
}

} // namespace
