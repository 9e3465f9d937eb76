#pragma once

#include "SimOptions.h"

#include <QStringList>
#include <QTextStream>

// Runs the simulator as the whole process: prints the device path as the
// first line of standard output, serves until SIGTERM or SIGINT (or until a
// hang-up fault ends the line) and returns the process exit code: 0, or 1
// when the pseudo-terminal could not be opened (said on standard error).
int RunSimulator(SimOptions options, const char *programName = "kelm-sim");

// The simulator's command line, for kelm-sim and "kelm sim" alike: help,
// version, a usage error (exit status 2, one line and a pointer to the
// help), then the simulator. name: how the user calls it ("kelm-sim",
// "kelm sim"); arguments start with the program name.
int RunSimulatorCommand(const QStringList &arguments, const QString &name, QTextStream &out, QTextStream &err);
