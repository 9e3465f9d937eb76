/*
 * Implements the show command, which loads a configuration file without any device and prints
 * every field's listing, as text or as JSON.
 */
#include "CommandArguments.h"
#include "CommandContext.h"
#include "ExitStatus.h"

#include <QCommandLineParser>

namespace {
using namespace ExitStatus;

int Run(CommandContext &context, const QCommandLineParser &parser)
{
    const QString fileName = parser.positionalArguments().at(0);
    ImageBuffer image{};
    // A non-zero status means loading failed, and it is returned as the command's exit status.
    if (const int status = context.LoadFile(fileName, image))
        return status;
    context.PrintListing(image, Origin::Opened, parser.isSet(QStringLiteral("json")), fileName, true);
    // The listing is printed first; the exit status then reports any field the window would
    // refuse.
    return context.ListingStatus(image);
}
}

extern const CliCommand ShowCommand = {
    .name = "show",
    .summary = "Every field of a configuration file, as the window shows it.",
    .arguments = {{"FILE", CommandArguments::ConfigurationFile}},
    .options = {{{QStringLiteral("json")}, CommandArguments::ListingJson}},
    .device = false,
    .statuses = {Ok, Usage, FileError, InvalidConfiguration, OutputFailed},
    .run = Run,
};
