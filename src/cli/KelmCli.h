#pragma once

#include "ConsoleOutput.h"
#include "ServiceLog.h"
#include "ValueLists.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

class DeviceCommands;
class KelmLink;
class ServiceLog;

// The kelm command: one subcommand per run, each a thin front to the model
// and the device sequences the window uses. Run returns the exit status.
class KelmCli
{
public:
    KelmCli(QTextStream &out, QTextStream &err);

    int Run(const QStringList &arguments);

    static QString HelpText();
    static QString VersionText();

    struct Command;

private:
    // The command alone; Run adds the check of standard output.
    int RunCommand(const QStringList &arguments);
    int Show(QCommandLineParser &parser);
    int Diff(QCommandLineParser &parser);
    int Read(QCommandLineParser &parser);
    int Write(QCommandLineParser &parser, bool restore);
    int Codes(QCommandLineParser &parser);
    int QevVersion(QCommandLineParser &parser);
    int Dst(QCommandLineParser &parser);
    // The comparison with the unit and the service log (KelmCliUnit.cpp).
    int DiffWithUnit(QCommandLineParser &parser);
    int History(QCommandLineParser &parser);
    // The service log every device command adds its record to.
    ServiceLog *CommandLog();
    // The configuration file as the log names it: its absolute path, or none.
    static QString LoggedFile(const QString &configFile);

    // Parses the subcommand's own arguments; false with the exit status set
    // when the run ends here (an error, or --help).
    bool ParseArguments(const Command &command, QCommandLineParser &parser, const QStringList &arguments,
                        int &status);
    static void AddCommonOptions(QCommandLineParser &parser);
    bool TakeCommonOptions(const QCommandLineParser &parser, int &status);
    // False, having said so, when HOME is unset or names no folder.
    bool HomeExists();
    // kelm sim: takes the common options out of arguments (the rest are the simulator's).
    bool TakeSimulatorCommonOptions(QStringList &arguments, int &status);
    // A one-line complaint with a pointer to the help of helpOf ("kelm read"); exit status 2.
    int UsageError(const QString &text, const QString &helpOf);

    // The data folder the window uses (its Values.ini, Default.bin and Backups/).
    QString DataDirectory();
    const ValueLists &Lists();
    // Reads a configuration file the way the window opens one; 0 or the exit status.
    int LoadFile(const QString &fileName, ImageBuffer &image);
    // origin: a file's or the unit's, for the clock. problems: also list what
    // the window would refuse (a read has reported it already).
    void PrintListing(const ImageBuffer &image, Origin origin, bool json, const QString &source, bool problems);
    int ListingStatus(const ImageBuffer &image);
    void PrepareLink(KelmLink &link, const QCommandLineParser &parser);
    // --no-backup: the command writes without a backup, and says so.
    void SetBackups(DeviceCommands &commands, const QCommandLineParser &parser);
    // The exit status of a device command's result.
    int DeviceStatus(const struct DeviceResult &result, const KelmLink &link);

    ConsoleOutput m_output;
    QString m_valuesFile;
    QString m_dataDirectory;
    std::unique_ptr<ValueLists> m_lists;
    std::unique_ptr<class ServiceLog> m_serviceLog;
};
