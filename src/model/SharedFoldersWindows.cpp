/*
 * Windows side of the shared folders: each folder comes from its environment variable when set,
 * else from the shell's known folder, with separators turned to forward slashes.
 * GrantEveryoneFullAccess reads the folder's current access list, merges in one inheritable
 * full-access entry for the world group, and writes the merged list back. Every buffer the Windows
 * calls allocate is freed on each path out.
 */
#include "SharedFolders.h"

#include <QDir>

#include <windows.h>
#include <aclapi.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace {

QString KnownFolder(const KNOWNFOLDERID &id)
{
    PWSTR path = nullptr;
    QString folder;
    // The shell allocates the path buffer even when the call fails, so CoTaskMemFree below runs
    // either way; it accepts a null pointer.
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return folder;
}

QString FolderFromEnvironment(const char *variable, const KNOWNFOLDERID &id)
{
    const QString fromEnvironment = qEnvironmentVariable(variable);
    // A set but empty variable counts as unset and falls through to the known folder.
    if (!fromEnvironment.isEmpty())
        return QDir::fromNativeSeparators(fromEnvironment);
    return KnownFolder(id);
}

} // namespace

QString MachineDataFolder()
{
    return FolderFromEnvironment("ProgramData", FOLDERID_ProgramData);
}

QString SharedDocumentsFolder()
{
    const QString publicFolder = qEnvironmentVariable("PUBLIC");
    if (!publicFolder.isEmpty())
        return QDir::fromNativeSeparators(publicFolder) + QStringLiteral("/Documents");
    return KnownFolder(FOLDERID_PublicDocuments);
}

bool GrantEveryoneFullAccess(const QString &path)
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    // The world group's SID has a single sub-authority, hence the count of 1 with the rest zero.
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return false;
    EXPLICIT_ACCESSW access {};
    access.grfAccessPermissions = FILE_ALL_ACCESS;
    access.grfAccessMode = GRANT_ACCESS;
    // Object and container inheritance carry the grant to files and subfolders created later, not
    // only to the folder itself.
    access.grfInheritance = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);

    std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    PACL current = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool granted = false;
    // The current list is read first so that SetEntriesInAclW adds to the existing entries instead
    // of replacing them.
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &current,
                              nullptr, &descriptor) == ERROR_SUCCESS) {
        PACL updated = nullptr;
        if (SetEntriesInAclW(1, &access, current, &updated) == ERROR_SUCCESS) {
            granted = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                            updated, nullptr) == ERROR_SUCCESS;
            LocalFree(updated);
        }
        // The descriptor owns the memory `current` points into, so freeing it releases both.
        LocalFree(descriptor);
    }
    FreeSid(everyone);
    return granted;
}
