/*
 * Entry point of the kelm command-line tool. It sets up the console streams and the Qt
 * application, then hands the program arguments to KelmCli and returns its status as the process
 * exit code.
 */
#include "ConsoleOutput.h"
#include "ConsoleStreams.h"
#include "KelmCli.h"
#include "LocalFile.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Built before QCoreApplication, so the console is set up before anything can print.
    ConsoleStreams streams;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelm"));
    StandardOutput standardOutput;
    QTextStream out(&standardOutput);
    QTextStream err(stderr);
    KelmCli cli(out, err);
    const int status = cli.Run(LocalFile::Arguments(argc, argv));
    // Both streams are flushed before returning, so buffered text is written out before the
    // process exits.
    out.flush();
    err.flush();
    return status;
}
