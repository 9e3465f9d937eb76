// The data folders on Windows: %ProgramData% and %PUBLIC%\Documents, and the
// grant to every user on each folder the tool makes there.
#include "DataSetup.h"
#include "KelmIni.h"
#include "SharedFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

namespace {

// What another user needs to use and update the files: read, write, run and
// delete. (Wine keeps the grant's own rights to change permissions out of what
// it reads back; Windows keeps them all.)
constexpr DWORD Modify = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;

// The DACL entry that grants Everyone access, with its rights and inheritance
// flags; false when there is none.
bool EveryoneEntry(const QString &path, ACCESS_MASK *rights, BYTE *flags)
{
    // GetNamedSecurityInfoW is given the native form of the path, with backslashes, as a wide
    // string.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Only the DACL is requested; acl points into descriptor, which is released with LocalFree
    // after the scan. If the call fails, the entry counts as absent.
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    // Everyone is the world authority with the single sub-authority SECURITY_WORLD_RID; the SID is
    // allocated here and released with FreeSid at the end.
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    bool found = false;
    // A null acl skips the loop and gives false. The loop stops at the first matching entry, so
    // any later Everyone entry is not read.
    for (DWORD i = 0; acl && i < acl->AceCount && !found; ++i) {
        ACCESS_ALLOWED_ACE *ace = nullptr;
        // Deny entries and entries of other types are skipped, so only an allowing entry can
        // match.
        if (!GetAce(acl, i, reinterpret_cast<void **>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        // The SID is stored inside the entry itself, starting at SidStart, so its address is the
        // SID.
        if (EqualSid(reinterpret_cast<PSID>(&ace->SidStart), everyone)) {
            *rights = ace->Mask;
            *flags = ace->Header.AceFlags;
            found = true;
        }
    }
    FreeSid(everyone);
    LocalFree(descriptor);
    return found;
}

// Each test gets its own temporary root holding ProgramData and Public/Documents, with both
// variables pointing there. The folders the code under test makes then land in that tree, not in
// the machine's.
class SharedFolders : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("ProgramData")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Public/Documents")));
        // Native separators, as Windows sets these variables.
        qputenv("ProgramData", QDir::toNativeSeparators(root.filePath(QStringLiteral("ProgramData"))).toUtf8());
        qputenv("PUBLIC", QDir::toNativeSeparators(root.filePath(QStringLiteral("Public"))).toUtf8());
    }
    void TearDown() override
    {
        // Unsetting the variables keeps them from reaching later tests; root is removed afterwards
        // with the fixture.
        qunsetenv("ProgramData");
        qunsetenv("PUBLIC");
    }
    QTemporaryDir root;
};

TEST_F(SharedFolders, FromTheEnvironmentAsWindowsSetsIt)
{
    // The paths are compared as exact strings against root.filePath, so the functions must return
    // them with forward slashes. Public/Documents shows that Documents is appended to PUBLIC.
    EXPECT_EQ(MachineDataFolder(), root.filePath(QStringLiteral("ProgramData")));
    EXPECT_EQ(SharedDocumentsFolder(), root.filePath(QStringLiteral("Public/Documents")));
}

TEST_F(SharedFolders, TheGrantIsFullAndInherited)
{
    const QString folder = root.filePath(QStringLiteral("granted"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(GrantEveryoneFullAccess(folder));
    ACCESS_MASK rights = 0;
    BYTE flags = 0;
    ASSERT_TRUE(EveryoneEntry(folder, &rights, &flags));
    // Only the Modify bits have to be set; other rights in the mask are ignored.
    EXPECT_EQ(rights & Modify, Modify);
    // Both inherit flags are required, so that files and subfolders made later take on the grant.
    EXPECT_EQ(flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
}

TEST_F(SharedFolders, EveryFolderTheToolMakesIsOpenToEveryUserAndPassesItOn)
{
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("program")));
    const QString program = root.filePath(QStringLiteral("program/"));
    // A Values.i with an empty ConfigDirectory and a 256-byte Default.b give SetUpDataDirectories
    // a program folder to start from.
    TestSupport::WriteAll(program + QStringLiteral("Values.i"), "[Setup]\nConfigDirectory=\n");
    TestSupport::WriteAll(program + QStringLiteral("Default.b"), QByteArray(256, '\x07'));
    KelmIni ini;
    const DataSetupResult result = DataSetup::SetUpDataDirectories(ini, program, {});
    // cleanPath removes a trailing or doubled separator in the result, so only the location is
    // compared.
    EXPECT_EQ(QDir::cleanPath(result.Directories.ProgramDataDirectory),
              root.filePath(QStringLiteral("ProgramData/VORN/KELM Programmer (SE)")));
    EXPECT_EQ(QDir::cleanPath(result.Directories.StandardConfigDirectory),
              root.filePath(QStringLiteral("Public/Documents/VORN/KELM config")));
    // The vendor folders are checked as well as the tool's own folders beneath them.
    for (const QString &folder : { QStringLiteral("ProgramData/VORN"), QStringLiteral("ProgramData/VORN/KELM Programmer (SE)"),
                                  QStringLiteral("Public/Documents/VORN"),
                                  QStringLiteral("Public/Documents/VORN/KELM config") }) {
        ACCESS_MASK rights = 0;
        BYTE flags = 0;
        ASSERT_TRUE(EveryoneEntry(root.filePath(folder), &rights, &flags)) << folder.toStdString();
        EXPECT_EQ(rights & Modify, Modify) << folder.toStdString();
        EXPECT_TRUE(flags & OBJECT_INHERIT_ACE) << folder.toStdString();
        EXPECT_TRUE(flags & CONTAINER_INHERIT_ACE) << folder.toStdString();
    }
}

} // namespace
