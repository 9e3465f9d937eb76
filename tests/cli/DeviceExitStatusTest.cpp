/*
 * Checks the tables that turn a DeviceFailure into its window text, its exit status and its log
 * number against the Cases list. The first test walks AllDeviceFailures, so every failure kind
 * must appear in Cases, map to a text in TextTable and to a status that ExitStatus::Meanings
 * explains. The other two check the denied-port variant and the numbers written to the log.
 */
#include "DeviceExitStatus.h"
#include "TextId.h"
#include "TextTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// What each ending of a device command says and the exit status kelm gives
// it; scripts rely on the statuses. A new failure kind without a text or an
// exit status does not build (the tables are switches without a default);
// one left out here fails the first test.
struct FailureCase
{
    DeviceFailure failure;
    int text;
    int status;
};

// One row per failure kind. A text of 0 means the kind has no window text of its own.
const FailureCase Cases[] = {
    {DeviceFailure::None, 0, ExitStatus::Ok},
    {DeviceFailure::Declined, 0, ExitStatus::Ok},
    {DeviceFailure::BackupFailed, 0, ExitStatus::BackupFailed},
    {DeviceFailure::NoContactWithQev, TextId::NoContactWithQev, ExitStatus::NoQev},
    {DeviceFailure::NoContactWithUnit, TextId::NoContactWithUnit, ExitStatus::NoUnit},
    {DeviceFailure::ReadFailed, TextId::ReadFailed, ExitStatus::NoUnit},
    {DeviceFailure::WrongProductType, TextId::WrongProductType, ExitStatus::WrongProductType},
    {DeviceFailure::ImageUnproven, TextId::ImageUnproven, ExitStatus::InvalidConfiguration},
    {DeviceFailure::FieldOutOfRange, TextId::FieldOutOfRange, ExitStatus::InvalidConfiguration},
    {DeviceFailure::WriteFailed, TextId::WriteFailed, ExitStatus::WriteFailed},
    {DeviceFailure::VerifyFailed, TextId::VerifyFailed, ExitStatus::VerifyFailed},
    {DeviceFailure::ScheduleNotSupported, TextId::ScheduleNotSupported, ExitStatus::NotSupported},
    {DeviceFailure::OtherUnit, TextId::OtherUnit, ExitStatus::OtherUnit},
    {DeviceFailure::Interrupted, TextId::Interrupted, ExitStatus::Interrupted},
    {DeviceFailure::InterruptedAfterBackup, TextId::InterruptedRestoreBackup, ExitStatus::Interrupted},
    {DeviceFailure::InterruptedWithoutBackup, TextId::InterruptedNoBackup, ExitStatus::Interrupted},
};

// Linear search of Cases. Returns null when the kind is not listed, which the first test reports
// as a kind it does not know.
const FailureCase *Find(DeviceFailure failure)
{
    const auto found = std::find_if(std::begin(Cases), std::end(Cases),
                                    [failure](const FailureCase &c) { return c.failure == failure; });
    return found == std::end(Cases) ? nullptr : found;
}

TEST(DeviceFailureTables, EveryFailureHasItsTextAndItsExitStatus)
{
    // Driven by AllDeviceFailures rather than Cases, so a failure kind missing from Cases fails at
    // the null check.
    for (const DeviceFailure failure : AllDeviceFailures) {
        SCOPED_TRACE(int(failure));
        const FailureCase *c = Find(failure);
        ASSERT_NE(c, nullptr) << "a failure kind this test does not know";
        EXPECT_EQ(FailureText(failure), c->text);
        // The false argument means the port was not denied.
        EXPECT_EQ(DeviceExitStatus(failure, false), c->status);
        if (c->text != 0) {
            // Only nonzero ids are looked up. None, Declined and BackupFailed carry 0 and have no
            // text.
            EXPECT_TRUE(TextTable::Has(c->text)) << "the text is in the table";
        }
        // Every status is one that kelm --help explains.
        EXPECT_TRUE(std::any_of(std::begin(ExitStatus::Meanings), std::end(ExitStatus::Meanings),
                                [c](const ExitStatus::Meaning &m) { return m.status == c->status; }));
    }
}

TEST(DeviceFailureTables, APortThatMayNotBeOpenedIsTheOnlyDifferenceOfADeniedPort)
{
    for (const FailureCase &c : Cases) {
        SCOPED_TRACE(int(c.failure));
        // With a denied port, only NoContactWithQev changes, to PortDenied. Every other kind keeps
        // its usual status.
        const int expected = c.failure == DeviceFailure::NoContactWithQev ? ExitStatus::PortDenied : c.status;
        EXPECT_EQ(DeviceExitStatus(c.failure, true), expected);
    }
}

TEST(DeviceFailureTables, TheLogKeepsTheNumbersItHasAlwaysKept)
{
    for (const FailureCase &c : Cases) {
        DeviceResult result;
        result.failure = c.failure;
        // The log number is 1 for Declined, 2 for BackupFailed, and otherwise the text id. For
        // example, None logs 0 and NoContactWithQev logs TextId::NoContactWithQev.
        const int expected = c.failure == DeviceFailure::Declined       ? 1
                             : c.failure == DeviceFailure::BackupFailed ? 2
                                                                        : c.text;
        EXPECT_EQ(result.LogNumber(), expected) << int(c.failure);
    }
}

} // namespace
