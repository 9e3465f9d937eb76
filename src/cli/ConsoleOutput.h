#pragma once

#include <QString>
#include <QTextStream>

// Where kelm's lines go: what the user asked for (a listing, codes, a diff)
// on standard output; status lines, warnings and errors on standard error,
// warnings and errors marked with the program's name on every line so they
// stand out in a script's log.
class ConsoleOutput
{
public:
    ConsoleOutput(QTextStream &out, QTextStream &err);

    // The data stream, and the stream for what is not data.
    QTextStream &Data() { return m_out; }
    QTextStream &Errors() { return m_err; }
    // A line that tells how the work goes ("Avläsning klar"); -q drops it.
    void Status(const QString &text);
    // A warning or an error.
    void Message(const QString &text);

    // -q: no status lines.
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    static constexpr const char *Program = "kelm";

private:
    QTextStream &m_out;
    QTextStream &m_err;
    bool m_quiet = false;
};
