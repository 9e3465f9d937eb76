// Finding the QEV among the serial-port devices Windows lists: the matching
// over a given list, the same on every system.
#include "KelmLink.h"
#include "QevPortFinder.h"

#include <gtest/gtest.h>

namespace {

// The exact description string that every case compares against, read as Latin-1.
const QString Qev = QString::fromLatin1(KelmLink::QevDescription);

// One device list, the port expected from it (an empty string when none matches) and a name for
// the test instance.
struct MatchCase {
    const char *name;
    QList<SerialDeviceEntry> devices;
    QString expected;
};

class PortMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(PortMatch, PicksThePortWhoseBusReportedDescriptionIsExactlyTheQev)
{
    EXPECT_EQ(MatchPortByDescription(GetParam().devices, Qev), GetParam().expected);
}


// The cases show that the match is whole-string and case-sensitive, that it takes the first of
// several matches, and that it passes over an entry with no port name. gtest names each instance
// after its case's name field.
INSTANTIATE_TEST_SUITE_P(Devices, PortMatch, testing::Values(
    MatchCase { "NoDevices", {}, QString() },
    MatchCase { "TheQevAmongOthers",
                { { "COM1", "" }, { "COM3", "FT232R USB UART" }, { "COM7", "Vorn QEV - Active USB Interface" } },
                QStringLiteral("COM7") },
    MatchCase { "TheFirstOfTwoQevs",
                { { "COM4", "Vorn QEV - Active USB Interface" }, { "COM9", "Vorn QEV - Active USB Interface" } },
                QStringLiteral("COM4") },
    MatchCase { "CaseDiffers", { { "COM3", "vorn qev - active usb interface" } }, QString() },
    MatchCase { "TrailingSpace", { { "COM3", "Vorn QEV - Active USB Interface " } }, QString() },
    MatchCase { "LongerProduct", { { "COM3", "Vorn QEV - Active USB Interface 2" } }, QString() },
    MatchCase { "OnlyTheDriverTextMatchesNothing", { { "COM3", "USB Serial Port" } }, QString() },
    MatchCase { "AQevWithoutAPortName",
                { { "", "Vorn QEV - Active USB Interface" }, { "COM12", "Vorn QEV - Active USB Interface" } },
                QStringLiteral("COM12") }),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

} // namespace
