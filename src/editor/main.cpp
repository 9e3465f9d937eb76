#include "About.h"
#include "CommandLine.h"
#include "DataSetup.h"
#include "Demo.h"
#include "KelmLink.h"
#include "LocalFile.h"
#include "ProgramIcon.h"
#include "QtUserPrompt.h"
#include "RadioCodes.h"
#include "SelectFolder.h"
#include "ShippedFonts.h"
#include "TextTable.h"
#include "ToolkitTranslation.h"
#include "Unit1.h"
#include "Version.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("kelm-programmer"));
    QCoreApplication::setApplicationVersion(QLatin1String(KelmVersion::FileVersion));
    // Help, version and usage errors are answered before any window system is
    // needed. The parser's messages follow --lang as well; loading their
    // translation takes an application object, so a plain one serves the parse.
    CommandLine::Result command;
    {
        QCoreApplication parsing(argc, argv);
        const QStringList arguments = LocalFile::Arguments(argc, argv);
        CommandLine::SettleLanguage(arguments);
        command = CommandLine::Parse(arguments);
    }
    switch (command.outcome) {
    case CommandLine::Outcome::ShowHelp:
    case CommandLine::Outcome::ShowVersion:
        QTextStream(stdout) << command.text;
        return 0;
    case CommandLine::Outcome::Error:
        QTextStream(stderr) << command.text;
        return 2;
    case CommandLine::Outcome::Run:
        break;
    }
    const CommandLineOptions &options = command.options;
    if (!options.Language.isEmpty() && !TextTable::SetLanguage(options.Language)) {
        QTextStream(stderr) << CommandLine::UsageErrorText(QStringLiteral("--lang ") + options.Language);
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    // No application display name: the toolkit would append it to every
    // window title, and each title is exactly the tool's own.
    ToolkitTranslation::Install(TextTable::Language());
    QtUserPrompt::SetUnattended(!options.Screenshot.isEmpty());

    const QString programFolder = DataSetup::ProgramFolder();
    LoadShippedFonts(programFolder);
    if (!options.Port.isEmpty())
        KelmLink::SetDefaultPortName(options.Port);
    DemoUnit demo;
    if (options.Demo) {
        QString error;
        if (!demo.Start(programFolder, &error)) {
            QTextStream(stderr) << "kelm-programmer: --demo: " << error << '\n';
            return 1;
        }
    }

    TfrmMain frmMain;
    TfrmAbout frmAbout(&frmMain);
    frmAbout.SetProgramFolder(programFolder);
    TfrmSelectDirectory frmSelectDirectory(&frmMain);
    TfrmWriteRadioCodes frmWriteRadioCodes(&frmMain);
    frmMain.SetAboutForm(&frmAbout);
    frmMain.SetSelectDirectoryForm(&frmSelectDirectory);
    frmMain.SetWriteRadioCodesForm(&frmWriteRadioCodes);
    frmMain.FormCreate(programFolder, options.Positional);
    if (options.Demo)
        frmMain.ShowSimulatedUnit(demo.DevicePath());
    frmMain.show();

    // --screenshot FILE draws the window into FILE and ends, so the layout can
    // be looked at without a display (QT_QPA_PLATFORM=offscreen).
    if (!options.Screenshot.isEmpty()) {
        QApplication::processEvents();
        // A window's few colours fit a palette, which keeps the file small.
        const QImage picture = frmMain.grab().toImage().convertToFormat(
            QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        return picture.save(options.Screenshot, "PNG", 0) ? 0 : 1;
    }
    return app.exec();
}
