#pragma once

class CommandContext;
class QCommandLineParser;

// write and restore: the file's configuration checked and packed as the
// window packs it, then written into the unit and verified.
int WriteToUnit(CommandContext &context, const QCommandLineParser &parser, bool restore);
