#pragma once

#include "ConsoleOutput.h"
#include "ServiceLog.h"
#include "ValueLists.h"

#include <QString>

#include <memory>

class DeviceCommands;
class KelmLink;
struct DeviceResult;
class QCommandLineParser;

// What every kelm command uses: the output, the data folder, the value
// lists, the service log and the steps the commands share.
class CommandContext
{
public:
    CommandContext(QTextStream &out, QTextStream &err);

    ConsoleOutput &Output() { return m_output; }

    // The common options of a parsed line; false with the exit status set when the run ends here.
    bool TakeCommonOptions(const QCommandLineParser &parser, int &status);
    // False, having said so, when HOME is unset or names no folder.
    bool HomeExists();
    // A one-line complaint with a pointer to the help of helpOf ("kelm read"); exit status 2.
    int UsageError(const QString &text, const QString &helpOf);
    // The whole number given to --name, from low to high; false with the usage
    // error given and the exit status set when it is not one.
    bool NumberOption(const QCommandLineParser &parser, const QString &name, qint64 low, qint64 high,
                      const QString &helpOf, qint64 &value, int &status);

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
    // The service log every device command adds its record to.
    ServiceLog *CommandLog();
    // The configuration file as the log names it: its absolute path, or none.
    static QString LoggedFile(const QString &configFile);
    // The exit status of a device command's result.
    static int DeviceStatus(const DeviceResult &result, const KelmLink &link);

private:
    ConsoleOutput m_output;
    QString m_valuesFile;
    QString m_dataDirectory;
    std::unique_ptr<ValueLists> m_lists;
    std::unique_ptr<ServiceLog> m_serviceLog;
};
