#pragma once

#include "CliCommand.h"

#include <QList>
#include <QString>
#include <QStringList>

// The kelm commands, in the order kelm --help lists them. A new command is
// one file in this folder and its entry in CommandList.cpp.
namespace CommandList {
const QList<const CliCommand *> &All();
const CliCommand *Find(const QString &name);

// The positional arguments as the list of commands shows them: "A [B]".
QString ArgumentsText(const CliCommand &command);
// The usage line of the command's help.
QString UsageText(const CliCommand &command);
// "--port", "-o": the options that take a value, of any command, wherever they stand on the line.
QStringList ValueOptions();
// What the command lacks for the option parser, its help and its exit
// statuses; empty when it is whole.
QStringList Problems(const CliCommand &command);
}
