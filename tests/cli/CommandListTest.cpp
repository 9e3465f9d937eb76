/*
 * Tests the registry of command-line commands. Every registered command must pass
 * CommandList::Problems and be found by its own name. A complete reference command is spoiled one
 * field at a time to show that Problems notices each gap. Option values placed before the command
 * name must never be taken for the command, and the generated manual page must have a section for
 * each command listing its options.
 */
#include "CliTestSupport.h"
#include "CommonOptions.h"
#include "ExitStatus.h"
#include "KelmCli.h"
#include "commands/CommandList.h"

#include <QProcess>
#include <QSet>

namespace {

// Does nothing and returns 0; it only makes .run non-null.
int RunNothing(CommandContext &, const QCommandLineParser &)
{
    return 0;
}

// A command as complete as the list wants it; each case below takes one thing away.
CliCommand WholeCommand()
{
    // Designated initialisers: fields not named keep their defaults; device true also brings in
    // the common device options.
    return {.name = "frob",
            .summary = "Frobs the unit.",
            .arguments = {{"FILE", "A file."}},
            .options = {{{QStringLiteral("level")}, "How hard.", "N"}},
            .device = true,
            .statuses = {ExitStatus::Ok, ExitStatus::Usage, ExitStatus::NoQev},
            .run = RunNothing};
}

TEST(CommandList, EveryRegisteredCommandIsWholeAndNamedOnce)
{
    QSet<QString> names;
    for (const CliCommand *command : CommandList::All()) {
        SCOPED_TRACE(command->name);
        EXPECT_EQ(CommandList::Problems(*command), QStringList());
        // Checked before the name is added, so a second command with the same name fails here.
        EXPECT_FALSE(names.contains(QLatin1String(command->name)));
        names << QLatin1String(command->name);
        // Find must return the very same object, compared by pointer.
        EXPECT_EQ(CommandList::Find(QLatin1String(command->name)), command);
    }
    // The reference command must pass on its own, or the refusals in the next test would prove
    // nothing.
    EXPECT_EQ(CommandList::Problems(WholeCommand()), QStringList());
}

TEST(CommandList, ACommandLackingHelpOrExitStatusesIsRefused)
{
    struct Case
    {
        const char *what;
        void (*spoil)(CliCommand &command);
    };
    const Case cases[] = {
        {"no summary", [](CliCommand &c) { c.summary = ""; }},
        {"no summary at all", [](CliCommand &c) { c.summary = nullptr; }},
        {"no exit statuses", [](CliCommand &c) { c.statuses.clear(); }},
        {"no usage-error status", [](CliCommand &c) { c.statuses.removeAll(ExitStatus::Usage); }},
        {"a status the help cannot explain", [](CliCommand &c) { c.statuses << 99; }},
        {"an option without a description", [](CliCommand &c) { c.options[0].description = ""; }},
        {"an option without a name", [](CliCommand &c) { c.options[0].names.clear(); }},
        {"an argument without a description", [](CliCommand &c) { c.arguments[0].description = nullptr; }},
        {"nothing to run", [](CliCommand &c) { c.run = nullptr; }},
        {"a name that reads as an option", [](CliCommand &c) { c.name = "--frob"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a fresh copy, so it takes away exactly one thing.
        CliCommand command = WholeCommand();
        c.spoil(command);
        EXPECT_FALSE(CommandList::Problems(command).isEmpty());
    }
}

// An option's value is never taken for the command, whichever command's option it is.
TEST(CommandList, AValueOfAnyCommandsOptionBeforeTheCommandIsNotTheCommand)
{
    int checked = 0;
    for (const CliCommand *command : CommandList::All()) {
        // Entries without a run function are skipped.
        if (!command->run)
            continue;
        const QList<CommandOption> options =
            command->device ? CommonOptions::Device() + command->options : command->options;
        for (const CommandOption &option : options) {
            // Only an option that takes a value can swallow the next word.
            if (!option.valueName)
                continue;
            // The value names another command: taken for the command, it would
            // refuse the option or give its own help.
            const QString decoy = QLatin1String(command->name) == QLatin1String("show") ? QStringLiteral("dst")
                                                                                        : QStringLiteral("show");
            const QString spelling = CommonOptions::Spelling(option.names.last());
            SCOPED_TRACE((QLatin1String(command->name) + QLatin1Char(' ') + spelling).toStdString());
            QString out;
            QString err;
            QTextStream outStream(&out);
            QTextStream errStream(&err);
            // Runs kelm <option> <decoy> <command> --help: status Ok with help for <command> shows
            // the decoy was taken as the option's value.
            const int status = KelmCli(outStream, errStream)
                                   .Run({QStringLiteral("kelm"), spelling, decoy, QLatin1String(command->name),
                                         QStringLiteral("--help")});
            outStream.flush();
            EXPECT_EQ(status, ExitStatus::Ok) << err.toStdString();
            EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: kelm %1").arg(QLatin1String(command->name))))
                << out.toStdString();
            ++checked;
        }
    }
    // Fails if the loops found no option with a value to check.
    EXPECT_GT(checked, 0);
}

// The manual page is made from the help at build time: each registered command
// has its part, with each of its options.
TEST(CommandList, TheManualPageHasEveryRegisteredCommandAndOption)
{
    // KELM_BUILD_DIR is a string literal joined to the path by adjacent-literal concatenation;
    // without help2man no page exists and the test is skipped.
    const QString page = QStringLiteral(KELM_BUILD_DIR "/man/kelm.1.gz");
    if (!QFileInfo::exists(page))
        GTEST_SKIP() << "no manual page built (help2man missing)";
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), page});
    ASSERT_TRUE(gzip.waitForFinished(30000));
    QString text = QString::fromUtf8(gzip.readAllStandardOutput());
    // Manual pages escape hyphens as \-; unescaping lets option spellings match as written.
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    for (const CliCommand *command : CommandList::All()) {
        SCOPED_TRACE(command->name);
        const int part = text.indexOf(QStringLiteral(".SS \"kelm %1").arg(QLatin1String(command->name)));
        ASSERT_GE(part, 0);
        // The command's section runs from its .SS heading to the next .SS, or to the end of the
        // page.
        const QString section = text.mid(part).section(QStringLiteral("\n.SS "), 0, 0);
        // Entries without a run function need not show their summary.
        EXPECT_TRUE(section.contains(QLatin1String(command->summary)) || !command->run) << section.toStdString();
        for (const CommandOption &option : command->options)
            EXPECT_TRUE(section.contains(CommonOptions::Spelling(option.names.last()))) << section.toStdString();
    }
}

} // namespace
