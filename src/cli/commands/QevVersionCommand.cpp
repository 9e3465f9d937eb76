/*
 * Implements the qev-version command, which asks the QEV for its version text and prints it to
 * data output with surrounding whitespace trimmed. A failed query is shown as an error through
 * ConsoleReporter and turned into an exit status the same way a device command's failure is.
 */
#include "CliCommand.h"
#include "CommandContext.h"
#include "ConsoleReporter.h"
#include "ExitStatus.h"
#include "KelmLink.h"
#include "QevVersion.h"
#include "TextTable.h"

namespace {
using namespace ExitStatus;

int Run(CommandContext &context, const QCommandLineParser &parser)
{
    ConsoleOutput &output = context.Output();
    KelmLink link;
    context.PrepareLink(link, parser);
    const ::QevVersion version = QueryQevVersion(link);
    if (version.failure != DeviceFailure::None) {
        // The reporter names why the port did not open before the window's text.
        ConsoleReporter(output, link).Message(DeviceReporter::Kind::Error, FailureText(version.failure));
        // DeviceStatus takes a whole DeviceResult, so the query's failure is carried in an
        // otherwise empty one.
        DeviceResult result;
        result.failure = version.failure;
        return CommandContext::DeviceStatus(result, link);
    }
    output.Data() << QString::fromLatin1(version.text).trimmed() << Qt::endl;
    return Ok;
}
}

extern const CliCommand QevVersionCommand = {
    .name = "qev-version",
    .summary = "The QEV's version text.",
    .arguments = {},
    .options = {},
    .device = true,
    .statuses = {Ok, Usage, FileError, NoQev, PortDenied, OutputFailed},
    .run = Run,
};
