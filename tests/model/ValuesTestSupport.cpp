/*
 * Writes the given bytes to Values.ini inside the fixture's temporary folder.
 */
#include "ValuesTestSupport.h"

#include "TestSupport.h"

IniFixture::IniFixture(const QByteArray &contents)
{
    path = dir.filePath(QStringLiteral("Values.ini"));
    TestSupport::WriteAll(path, contents);
}
