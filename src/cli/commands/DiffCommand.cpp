/*
 * Implements kelm diff. Without --unit, two files are listed and compared field by field by key.
 * With --unit, one file is packed as a write would pack it and compared with an image read from
 * the unit through a ConsoleSession. Fits picks the form from the argument count. Both forms
 * return Differences or Ok, or an earlier error status.
 */
#include "CommandArguments.h"
#include "CommandContext.h"
#include "ConfigListing.h"
#include "ConsoleSession.h"
#include "ExitStatus.h"
#include "FieldCompare.h"
#include "TextTable.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {
using namespace ExitStatus;

const QString UnitOption = QStringLiteral("unit");

// Returns the LoadFile status, InvalidConfiguration when packing refuses a field, or the session
// status when no image was read; otherwise Differences or Ok.
int DiffWithUnit(CommandContext &context, const QCommandLineParser &parser)
{
    const QString fileName = parser.positionalArguments().at(0);
    ImageBuffer packed{};
    // Any nonzero status from LoadFile ends the run with that status.
    if (const int status = context.LoadFile(fileName, packed))
        return status;
    // The file packed as Write To Device would pack it, without the clock.
    if (const auto refused = ConfigCheck::PackFields(packed, context.Lists())) {
        context.Output().Message(TextTable::Format(11419, {refused->field, refused->content}));
        return InvalidConfiguration;
    }
    ConsoleSession session(context, parser, fileName);
    const DeviceResult result = session.Run([](DeviceCommands &commands) { return commands.ReadForComparison(); });
    // A wrong CRC has been reported; the fields are compared all the same.
    if (!result.imageTaken)
        return session.Status(result);
    const std::vector<FieldDifference> differences =
        FieldCompare::Differences(packed, result.image, context.Lists(), QLocale());
    QTextStream &out = context.Output().Data();
    for (const FieldDifference &difference : differences) {
        out << difference.label << QStringLiteral(": ") << difference.ours << QStringLiteral(" -> ")
            << difference.unit;
        if (difference.notWritten)
            out << QStringLiteral("  [") << TextTable::Text(11686) << QLatin1Char(']');
        out << QLatin1Char('\n');
    }
    out.flush();
    // The message appears only after a clean read that found no difference.
    if (differences.empty() && result.Succeeded())
        context.Output().Status(TextTable::Text(11687));
    // The status answers whether a write would change anything: fields it
    // leaves as the unit has them are listed, but change nothing.
    const bool writeChanges = !result.Succeeded()
        || std::any_of(differences.begin(), differences.end(),
                       [](const FieldDifference &difference) { return !difference.notWritten; });
    // Example: a successful read whose only differences are notWritten gives Ok. Any failed read
    // gives Differences, even with an empty list.
    return writeChanges ? Differences : Ok;
}

// Without --unit, both files are loaded and then listed with Origin::Opened so that their fields
// can be matched by key.
int Run(CommandContext &context, const QCommandLineParser &parser)
{
    if (parser.isSet(UnitOption))
        return DiffWithUnit(context, parser);
    const QStringList files = parser.positionalArguments();
    ImageBuffer first{};
    ImageBuffer second{};
    if (const int status = context.LoadFile(files[0], first))
        return status;
    if (const int status = context.LoadFile(files[1], second))
        return status;
    const ConfigListing a = ConfigListingText::List(first, context.Lists(), QLocale(), Origin::Opened);
    const ConfigListing b = ConfigListingText::List(second, context.Lists(), QLocale(), Origin::Opened);
    int status = Ok;
    for (const ListedField &field : a.fields) {
        // A field missing from B, or equal in both text and bytes, is skipped. Fields that exist
        // only in B are never visited, because the loop runs over A.
        const ListedField *other = b.Find(field.key);
        if (!other || (other->text == field.text && other->bytes == field.bytes))
            continue;
        context.Output().Data() << field.label << QStringLiteral(": ") << field.text << QStringLiteral(" -> ")
                                << other->text << QLatin1Char('\n');
        // One printed difference is enough to make the status Differences.
        status = Differences;
    }
    return status;
}

// Two files, or one with --unit.
bool Fits(const QCommandLineParser &parser)
{
    // One file with --unit, two without it.
    return parser.positionalArguments().size() == (parser.isSet(UnitOption) ? 1 : 2);
}
}

extern const CliCommand DiffCommand = {
    .name = "diff",
    .summary = "The fields that differ between two files, or a file and the unit (--unit).",
    .arguments = {{"A", CommandArguments::ConfigurationFile}, {"[B]", CommandArguments::ConfigurationFile}},
    .options = {{{UnitOption},
                 "Compare FILE with the unit: every field a write would change, and those it leaves."}},
    // Talks to the unit with --unit.
    .device = true,
    .statuses = {Ok, Differences, Usage, FileError, InvalidConfiguration, OutputFailed, NoQev, PortDenied, NoUnit,
                 WrongProductType, Interrupted},
    .usage = "kelm diff [options] A B | kelm diff [options] FILE --unit",
    .fits = Fits,
    .run = Run,
};
