#include "Unprivileged.h"

// Windows has no root who passes every permission check, so each test runs
// its subject itself.
namespace Unprivileged {

bool NeedsOtherUser()
{
    return false;
}

QStringList Prefix()
{
    return {};
}

bool GiveTo(const QString &)
{
    return true;
}

QString RunnablePath(const QString &program, const QStringList &)
{
    return program;
}

QProcessEnvironment Environment(QProcessEnvironment environment)
{
    return environment;
}

bool RerunCurrentTest()
{
    return false;
}

} // namespace Unprivileged
