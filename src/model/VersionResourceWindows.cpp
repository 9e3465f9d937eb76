/*
 * Reads the running executable's version texts from its version resource. RunningProgramVersion
 * starts from the compiled constants and loads the whole resource block. ResourceText then finds
 * each named string under the resource's first translation, and only the texts found replace
 * constants.
 */
#include "VersionResource.h"

#include "Version.h"

#include <QByteArray>

#include <windows.h>

namespace {

// One text of the resource's first string table, or a null text.
QString ResourceText(const QByteArray &block, const wchar_t *name)
{
    // Each entry of \VarFileInfo\Translation is a language ID followed by a code page, two WORDs.
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation *translations = nullptr;
    UINT size = 0;
    // size is in bytes, so less than one entry's size means there is no translation to use.
    if (!VerQueryValueW(block.constData(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations), &size)
        || size < sizeof(Translation))
        return QString();
    wchar_t path[96];
    // The key is the two WORDs as eight hex digits, e.g. language 0x041d with code page 0x04b0
    // gives \StringFileInfo\041d04b0\FileVersion.
    swprintf(path, 96, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language, translations[0].codePage, name);
    wchar_t *text = nullptr;
    if (!VerQueryValueW(block.constData(), path, reinterpret_cast<void **>(&text), &size) || size == 0)
        return QString();
    // wcsnlen keeps any terminating null out of the text and never reads past the reported size.
    return QString::fromWCharArray(text, int(wcsnlen(text, size)));
}

} // namespace

ProgramVersion RunningProgramVersion()
{
    ProgramVersion version { QString::fromUtf8(KelmVersion::FileDescription), QString::fromUtf8(KelmVersion::FileVersion),
                             QString::fromUtf8(KelmVersion::Comments) };
    wchar_t program[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    // A length equal to the buffer size means the path was cut short, so it cannot be used.
    if (length == 0 || length >= std::size(program))
        return version;
    const DWORD size = GetFileVersionInfoSizeW(program, nullptr);
    if (size == 0)
        return version;
    QByteArray block(qsizetype(size), '\0');
    if (!GetFileVersionInfoW(program, 0, size, block.data()))
        return version;
    for (auto [field, name] : { std::pair { &version.fileDescription, L"FileDescription" },
                                std::pair { &version.fileVersion, L"FileVersion" },
                                std::pair { &version.comments, L"Comments" } }) {
        const QString text = ResourceText(block, name);
        if (!text.isNull())
            *field = text;
    }
    return version;
}
