/*
 * Implements the read command, which reads the unit's image through a ConsoleSession and then
 * saves it to the -o file, prints its listing, or both. A special file name is refused before the
 * port is touched. A save failure ends with FileError. Otherwise the exit status comes from the
 * device result, so a saved image can still end non-zero.
 */
#include "CommandArguments.h"
#include "CommandContext.h"
#include "ConfigFile.h"
#include "ConsoleSession.h"
#include "ExitStatus.h"
#include "TextTable.h"

#include <QCommandLineParser>

namespace {
using namespace ExitStatus;

const QString OutputOption = QStringLiteral("output");

int Run(CommandContext &context, const QCommandLineParser &parser)
{
    ConsoleOutput &output = context.Output();
    const bool json = parser.isSet(QStringLiteral("json"));
    const QString fileName = parser.value(OutputOption);
    // Refused before the unit is read: nothing is done for a save that cannot be.
    if (ConfigFile::IsSpecial(fileName)) {
        output.Message(TextTable::Format(11662, {fileName, TextTable::Text(11620)}));
        return FileError;
    }
    ConsoleSession session(context, parser, fileName);
    // Taken as a reference and captured by the lambda, so the device read decodes fields against
    // the context's lists.
    const ValueLists &lists = context.Lists();
    const DeviceResult result = session.Run([&](DeviceCommands &commands) {
        DeviceResult read = commands.ReadFromDevice(lists);
        commands.ReportReadTaken(read);
        return read;
    });
    // The image is taken even when a value or the CRC is wrong.
    if (!result.imageTaken)
        return session.Status(result);
    // The image is copied out of the result so that saving and listing do not change the result
    // whose status is returned at the end.
    ImageBuffer image = result.image;
    if (!fileName.isEmpty()) {
        QString reason;
        if (!ConfigFile::Save(image, fileName, &reason)) {
            output.Message(TextTable::Format(11662, {fileName, reason}));
            return FileError;
        }
        output.Status(TextTable::Text(11415) + QStringLiteral(": ") + fileName);
    }
    // The listing goes to output when nothing was saved; with --json it is printed even after a
    // save.
    if (fileName.isEmpty() || json)
        context.PrintListing(image, Origin::ReadFromUnit, json, session.Link().PortName(), false);
    // An image that was taken but refused a field or could not be proven still ends with that
    // failure's status, even though the file was written.
    return session.Status(result);
}
}

extern const CliCommand ReadCommand = {
    .name = "read",
    .summary = "Read From Device: the unit's configuration, shown or saved (-o).",
    .arguments = {},
    .options = {{{QStringLiteral("json")}, CommandArguments::ListingJson},
                {{QStringLiteral("o"), OutputOption},
                 "Save the image to FILE as the window saves (256 bytes, or 2048 over an existing 2048-byte file).",
                 "FILE"}},
    .device = true,
    .statuses = {Ok, Usage, FileError, InvalidConfiguration, OutputFailed, NoQev, PortDenied, NoUnit,
                 WrongProductType, Interrupted},
    .run = Run,
};
