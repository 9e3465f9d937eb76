#pragma once

#include <QString>
#include <QStringList>

// The editor's command line: its options and the positional arguments, which
// name a default configuration folder and a configuration file to open.
struct CommandLineOptions
{
    QString Port;      // --port DEVICE: the serial device of the QEV, empty to search
    bool Demo = false; // --demo: a built-in simulated QEV with a KELM unit
    QString Language;  // --lang sv|en, empty for the default
    QString Screenshot; // --screenshot FILE: draw the window into FILE and end
    QStringList Positional;
};

namespace CommandLine {

enum class Outcome {
    Run,         // go on and start the editor
    ShowHelp,    // Text holds the help text; exit 0
    ShowVersion, // Text holds the version line; exit 0
    Error,       // Text holds the one-line error with a pointer to --help; exit 2
};

struct Result
{
    Outcome outcome = Outcome::Run;
    CommandLineOptions options;
    QString text;
};

// arguments include the program name first, as QCoreApplication::arguments() gives them.
Result Parse(const QStringList &arguments);

// Before the arguments are parsed, so that the parser's own messages are in
// the interface language too: takes the language of the last --lang among
// them (when the text tables know it; the parse reports one they do not) and
// loads the toolkit's texts for the language then in force. Needs the
// application object.
void SettleLanguage(const QStringList &arguments);

// The line a usage error prints: what was wrong, and a pointer to --help.
QString UsageErrorText(const QString &what);

// A usage message as one sentence on one line (a text the window shows on
// several lines included), then the pointer to helpOf's --help.
QString UsageSentence(const QString &message, const QString &helpOf);

// The first argument that names an existing file (not a folder); empty when none does.
QString FirstExistingFile(const QStringList &positional);

} // namespace CommandLine
