#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Tests of permission failures need a user the permissions stop. Root is
// stopped by nothing, so a suite that runs as root (as CI does) runs those
// tests, or the programs they start, as "nobody" instead.
namespace Unprivileged {

// True when this process is root and so has to hand such tests to another user.
bool NeedsOtherUser();
// The words that run a program as "nobody" (setpriv), to put before the
// program and its arguments; empty when there is no such user.
QStringList Prefix();
// Gives a folder, with everything in it, to "nobody" and lets him reach it
// from /. False when that fails.
bool GiveTo(const QString &folder);
// A path of the program that "nobody" may run: the program itself, or a copy
// (with the named files beside it) in a folder made for him.
QString RunnablePath(const QString &program, const QStringList &besideFiles = {});

// The environment of a program run as "nobody": without root's runtime
// folder, and with a sanitizer's suppression file he can read.
QProcessEnvironment Environment(QProcessEnvironment environment);

// Runs the current test again, as "nobody", in a child process of this test
// program, and records its outcome (or a skip when there is no such user).
// True when it did so and the caller is to return; false when this process
// may run the test itself.
bool RerunCurrentTest();

} // namespace Unprivileged
