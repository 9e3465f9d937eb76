/*
 * Starts the simulator executable: names the application, then returns whatever
 * RunSimulatorCommand makes of the arguments, writing to stdout and stderr.
 */
#include "SimProcess.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelm-sim"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunSimulatorCommand(QCoreApplication::arguments(), QStringLiteral("kelm-sim"), out, err);
}
