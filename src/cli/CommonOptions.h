#pragma once

#include "commands/CliCommand.h"

#include <QString>

class QCommandLineParser;

// The options every kelm command takes, those of the commands that talk to
// the unit, and the options several commands share.
namespace CommonOptions {
inline const QString Help = QStringLiteral("help");
inline const QString Version = QStringLiteral("version");
inline const QString Quiet = QStringLiteral("quiet");
inline const QString Lang = QStringLiteral("lang");
inline const QString Values = QStringLiteral("values");
inline const QString Port = QStringLiteral("port");
inline const QString Verbose = QStringLiteral("verbose");

// Every command's, in the order help lists them.
const QList<CommandOption> &Every();
// Those of the commands that talk to the unit.
const QList<CommandOption> &Device();
// Shared by the commands that write to the unit.
const CommandOption &NoBackup();

void Add(QCommandLineParser &parser, const QList<CommandOption> &options);
// "--lang", "-o": how an option is written on the command line.
QString Spelling(const QString &name);
}
