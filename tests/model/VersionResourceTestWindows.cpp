// The version texts come from the running program's version resource (this
// test program carries the same resource as kelm.exe and kelm-programmer.exe).
#include "Version.h"
#include "VersionResource.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionResource, ReadFromTheRunningProgram)
{
    const ProgramVersion version = RunningProgramVersion();
    EXPECT_EQ(version.fileDescription, QStringLiteral("KELM Programmer"));
    EXPECT_EQ(version.fileVersion, QStringLiteral("1.3.0.173"));
    EXPECT_EQ(version.comments, QString::fromUtf8(KelmVersion::Comments));
}

} // namespace
