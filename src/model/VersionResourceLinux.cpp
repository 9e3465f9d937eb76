/*
 * Returns the version constants compiled into the program, converted from UTF-8.
 */
#include "VersionResource.h"

#include "Version.h"

ProgramVersion RunningProgramVersion()
{
    return { QString::fromUtf8(KelmVersion::FileDescription), QString::fromUtf8(KelmVersion::FileVersion),
             QString::fromUtf8(KelmVersion::Comments) };
}
