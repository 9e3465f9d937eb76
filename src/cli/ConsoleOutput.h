#pragma once

#include <QIODevice>
#include <QString>
#include <QTextStream>

// The process's standard output as a device that keeps the system's reason
// for the first write that failed (a full disk, a closed pipe), which the
// file devices do not tell.
class StandardOutput : public QIODevice
{
public:
    StandardOutput();
    bool isSequential() const override { return true; }
    // 0 while every write has gone through.
    int Error() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    int m_error = 0;
};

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
    // Something the technician must do (restart the unit's clock): shown
    // as a status line, but -q does not drop it.
    void Instruction(const QString &text);
    // A warning or an error.
    void Message(const QString &text);
    // Everything written to the data stream so far has reached it; else
    // false with the reason.
    bool DataWritten(QString &reason);

    // -q: no status lines.
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    static constexpr const char *Program = "kelm";

private:
    QTextStream &m_out;
    QTextStream &m_err;
    bool m_quiet = false;
};
