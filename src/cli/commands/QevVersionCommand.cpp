#include "CliCommand.h"
#include "CommandContext.h"
#include "ConsoleReporter.h"
#include "ExitStatus.h"
#include "KelmLink.h"
#include "TextTable.h"

namespace {
using namespace ExitStatus;

int Run(CommandContext &context, const QCommandLineParser &parser)
{
    ConsoleOutput &output = context.Output();
    KelmLink link;
    context.PrepareLink(link, parser);
    if (link.OpenLink() != KelmLink::Success) {
        output.Message(ConsoleReporter::OpenFailureText(link));
        if (link.LastOpenFailure() != KelmLink::OpenFailure::InUse)
            output.Message(TextTable::Text(11409));
        return CommandContext::DeviceStatus(11409, link);
    }
    QByteArray version;
    const int result = link.QueryVersion(version);
    link.CloseLink();
    if (result != KelmLink::Success) {
        output.Message(TextTable::Text(11409));
        return NoQev;
    }
    output.Data() << QString::fromLatin1(version).trimmed() << Qt::endl;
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
