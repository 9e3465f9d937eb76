#pragma once

#include <QString>

// The running program's version texts. On Windows they are read from the
// executable's version resource (a program built without one, such as a test,
// gets the constants of Version.h); elsewhere they are those constants.
struct ProgramVersion {
    QString fileDescription;
    QString fileVersion;
    QString comments;
};

ProgramVersion RunningProgramVersion();
