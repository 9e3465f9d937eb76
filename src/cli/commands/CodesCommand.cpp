/*
 * Implements kelm codes. With --set, five new codes are checked before any device access, so a bad
 * code never reaches the unit; then ChangeDeviceRadioCodes runs through a ConsoleSession with the
 * new codes handed to its reporter. When the change ends as Declined, the codes the reporter read
 * are printed. Fits ties the positional count to --set.
 */
#include "CliCommand.h"
#include "CommandContext.h"
#include "CommonOptions.h"
#include "ConsoleSession.h"
#include "ExitStatus.h"
#include "KelmData.h"
#include "TextTable.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {
using namespace ExitStatus;

const QString SetOption = QStringLiteral("set");

// The labels of the radio-codes dialog, in its order.
constexpr int RadioCodeLabels[RadioCodeCount] = {11102, 11103, 11104, 11105, 11273};

// Returns a usage error for any bad code; otherwise it returns the session's status for the device
// result.
int Run(CommandContext &context, const QCommandLineParser &parser)
{
    ConsoleOutput &output = context.Output();
    std::optional<RadioCodeTexts> setCodes;
    if (parser.isSet(SetOption)) {
        // The --set value is the first code and the four positionals are the rest. Fits has
        // already required exactly four, so codes[i] stays in range.
        const QStringList codes = QStringList{parser.value(SetOption)} + parser.positionalArguments();
        static const QRegularExpression hexCode(QStringLiteral("^[0-9A-Fa-f]*$"));
        RadioCodeTexts newCodes;
        for (int i = 0; i < RadioCodeCount; ++i) {
            // "12G4" fails the hex test and "12345" fails the length test. A code that passes both
            // still has to satisfy IsWholeRadioCode, which has its own message.
            if (!hexCode.match(codes[i]).hasMatch() || codes[i].size() > 4)
                return context.UsageError(TextTable::Format(11660, {codes[i]}), QStringLiteral("kelm codes"));
            if (!KelmData::IsWholeRadioCode(codes[i]))
                return context.UsageError(TextTable::Text(11440), QStringLiteral("kelm codes"));
            // Stored in upper case, so "ab12" is set as "AB12".
            newCodes[i] = codes[i].toUpper();
        }
        // A warned code only prints a message; it is still set.
        for (const QString &code : newCodes) {
            if (KelmData::IsWarnedRadioCode(code))
                output.Message(code + QStringLiteral(": ") + TextTable::Text(11429));
        }
        setCodes = newCodes;
    }
    ConsoleSession session(context, parser);
    session.Reporter().SetNewRadioCodes(setCodes);
    // The backup options are applied to the commands before the run starts.
    context.SetBackups(session.Commands(), parser);
    // The QEV and the unit are named as read and write name them.
    session.Commands().SetNameConnectFailures(true);
    KelmData data;
    const DeviceResult result =
        session.Run([&](DeviceCommands &commands) { return commands.ChangeDeviceRadioCodes(data); });
    // One labelled line per code, in the dialog's order, from what the reporter read.
    if (result.failure == DeviceFailure::Declined) {
        for (int i = 0; i < RadioCodeCount; ++i)
            output.Data() << TextTable::Text(RadioCodeLabels[i]) << QStringLiteral(": ")
                          << session.Reporter().OldRadioCodes()[i] << QLatin1Char('\n');
    }
    return session.Status(result);
}

// --set takes the first code as its value and the other four as arguments.
bool Fits(const QCommandLineParser &parser)
{
    // Four positionals with --set, none without it.
    return parser.positionalArguments().size() == (parser.isSet(SetOption) ? RadioCodeCount - 1 : 0);
}
}

extern const CliCommand CodesCommand = {
    .name = "codes",
    .summary = "Show the unit's five radio codes, or change them (--set).",
    .arguments = {},
    .options = {{{SetOption}, "The five new codes, four hexadecimal digits each: C1 C2 C3 C4 C5.", "C1"},
                CommonOptions::NoBackup()},
    .device = true,
    .statuses = {Ok, Usage, FileError, OutputFailed, NoQev, PortDenied, NoUnit, WrongProductType, Interrupted,
                 WriteFailed, VerifyFailed, BackupFailed},
    .usage = "kelm codes [options] [--set C1 C2 C3 C4 C5]",
    .fits = Fits,
    .run = Run,
};
