#include "WriteToUnit.h"

#include "CommandArguments.h"
#include "CommandContext.h"
#include "CommonOptions.h"
#include "ConfigListing.h"
#include "ConsoleSession.h"
#include "ExitStatus.h"
#include "KelmData.h"
#include "TextId.h"
#include "TextTable.h"

#include <QCommandLineParser>
#include <QFileInfo>

using namespace ExitStatus;

int WriteToUnit(CommandContext &context, const QCommandLineParser &parser, bool restore)
{
    ConsoleOutput &output = context.Output();
    const QString fileName = parser.positionalArguments().at(0);
    KelmData data;
    if (const int status = context.LoadFile(fileName, data.EditedImage))
        return status;
    // A backup is the unit's image as it was read: a wrong CRC means it is not.
    if (restore && !KelmData::CheckImageCrc(data.EditedImage)) {
        output.Message(fileName + QStringLiteral(": ") + TextTable::Text(11679));
        return InvalidConfiguration;
    }
    // A value the window refuses is named as the window names it on opening the file.
    const ConfigListing listing = ConfigListingText::List(data.EditedImage, context.Lists(), QLocale(), Origin::Opened);
    const QStringList problems = ConfigListingText::FieldProblems(listing);
    for (const QString &problem : problems)
        output.Message(problem);
    if (!problems.isEmpty())
        return InvalidConfiguration;
    // Packed as the window packs it: every field's check, a new clock stamp
    // and summer-time tables.
    if (const auto refused = ConfigCheck::PackForUnit(data.EditedImage, context.Lists(), QDateTime::currentDateTime())) {
        output.Message(TextTable::Format(11419, {refused->field, refused->content}));
        return InvalidConfiguration;
    }
    ConsoleSession session(context, parser, fileName);
    context.SetBackups(session.Commands(), parser);
    session.Commands().SetOtherUnitAllowed(restore && parser.isSet(QStringLiteral("other-unit")));
    data.ConfigOrigin = Origin::WrittenToUnit;
    const bool timeSchedule = data.EditedImage[Addr::TimeScheduleEnabled] == 1;
    const DeviceResult result = session.Run([&](DeviceCommands &commands) {
        DeviceResult write =
            restore ? commands.RestoreToDevice(data, timeSchedule) : commands.WriteToDevice(data, timeSchedule);
        commands.ReportWriteDone(write);
        return write;
    });
    // The note on the unit's clock stood in for the success text; a script's
    // log still ends as after every other write.
    if (result.unitClockStopped)
        output.Status(TextTable::Text(TextId::WriteSucceeded));
    return session.Status(result);
}

namespace {
int Run(CommandContext &context, const QCommandLineParser &parser)
{
    return WriteToUnit(context, parser, false);
}
}

extern const CliCommand WriteCommand = {
    .name = "write",
    .summary = "Write To Device: the file's configuration into the unit, verified.",
    .arguments = {{"FILE", CommandArguments::ConfigurationFile}},
    .options = {CommonOptions::NoBackup()},
    .device = true,
    .statuses = {Ok, Usage, FileError, InvalidConfiguration, NoQev, PortDenied, NoUnit, WrongProductType,
                 Interrupted, WriteFailed, VerifyFailed, BackupFailed, NotSupported},
    .run = Run,
};
