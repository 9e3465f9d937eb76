/*
 * Runs the kelm programs as child processes and checks the conventions they share: data goes to
 * standard output and messages to standard error, and it covers quiet and verbose modes, help and
 * version output, and how usage errors look and which language they use. Each test builds a table
 * of cases and loops over it, using SCOPED_TRACE so that a failure names the command that caused
 * it. The fixture's Kelm and Run helpers return a KelmRun with status, out and err. Tests that
 * talk to a unit first start one with StartUnit or a SimProcess and then pass its port.
 */
#include "CliTestSupport.h"
#include "TestSupport.h"
#include "TextTable.h"

#include <QProcessEnvironment>

namespace {

// Data on standard output, everything else on standard error: a status line
// as the table has it, or a warning or error marked "kelm: ".
TEST_F(CliTest, DataGoesToStandardOutputAndMessagesToStandardError)
{
    // The unit is started before the case table is built, because the read, write and codes cases
    // append Port() to reach it, while show reads only the file.
    StartUnit(UnitMemory());
    // The config file goes into the fixture's home and serves as input both for show and for
    // write.
    const QString config = WriteFile(QStringLiteral("c.Kelm"), ShippedDefault());
    // Only a path here: read -o writes its data to this file, so that case expects empty standard
    // output and a second status line that ends with this path.
    const QString saved = home.filePath(QStringLiteral("saved.Kelm"));
    // Five values for codes --set, which this table expects to answer like write: a backup line,
    // then the same status text.
    const QStringList codes = {QStringLiteral("codes"), QStringLiteral("--set"), QStringLiteral("1111"),
                               QStringLiteral("2222"), QStringLiteral("3333"), QStringLiteral("4444"),
                               QStringLiteral("5555")};
    // One row per command: the expected prefix of standard output, and every status line expected
    // on standard error.
    struct Case
    {
        QStringList command;
        QString out;          // what standard output starts with; empty: nothing at all
        // The entry "BACKUP" is a marker: that line is matched only by the fixed text at its
        // start.
        QStringList statuses; // the status lines, in order
    };
    const Case cases[] = {
        {{QStringLiteral("show"), config}, TextTable::Text(11204), {}},
        {QStringList{QStringLiteral("read")} + Port(), TextTable::Text(11204), {TextTable::Text(11305)}},
        {QStringList{QStringLiteral("read"), QStringLiteral("-o"), saved} + Port(),
         QString(),
         {TextTable::Text(11305), TextTable::Text(11415) + QStringLiteral(": ") + saved}},
        {QStringList{QStringLiteral("write"), config} + Port(), QString(), {QStringLiteral("BACKUP"), TextTable::Text(11404)}},
        {QStringList{QStringLiteral("codes")} + Port(), TextTable::Text(11102) + QStringLiteral(": "), {}},
        {codes + Port(), QString(), {QStringLiteral("BACKUP"), TextTable::Text(11404)}},
    };
    // The backup message is cut at its first '%', so only the fixed text before the first
    // placeholder is compared; if the text were "Backup in %1", the prefix would be "Backup in ".
    const QString backup = TextTable::Text(11657).section(u'%', 0, 0);
    for (const Case &c : cases) {
        // The trace shows the first two arguments, such as "read -o", which is enough to tell the
        // cases apart.
        SCOPED_TRACE(c.command.first().toStdString() + " " + c.command.value(1).toStdString());
        const KelmRun run = Kelm(c.command);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        if (c.out.isEmpty()) {
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        } else {
            EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
        }
        // SkipEmptyParts keeps the final newline from counting as an extra line; ASSERT_EQ ends
        // the whole test on a count mismatch, so the loop below never indexes past c.statuses.
        const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.statuses.size()) << run.err.toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (c.statuses[i] == QLatin1String("BACKUP")) {
                EXPECT_TRUE(lines[i].startsWith(backup)) << lines[i].toStdString();
            } else {
                EXPECT_EQ(lines[i], c.statuses[i]);
            }
        }
        // Quiet: the same data, and no status lines.
        const KelmRun quiet = Kelm(c.command + QStringList{QStringLiteral("-q")});
        // -q is appended after the port arguments, and the run must still succeed.
        EXPECT_EQ(quiet.status, 0);
        // Quiet removes every line from standard error, the backup line included.
        EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
        if (c.out.isEmpty()) {
            EXPECT_TRUE(quiet.out.isEmpty());
        } else {
            // Only the first 200 characters are compared, so the quiet output must match the
            // leading part of the normal output.
            EXPECT_EQ(quiet.out.left(200), run.out.left(200));
        }
    }
}

// Every command that talks to the unit takes -v, diff with --unit too.
TEST_F(CliTest, VerboseWritesTheProtocolTraceToStandardError)
{
    // A fresh unit with the same memory as the first test, so both commands below succeed against
    // it.
    StartUnit(UnitMemory());
    // The file holds startMemory, which diff --unit compares with the unit's contents.
    const QString file = WriteFile(QStringLiteral("unit.Kelm"), startMemory);
    struct Case
    {
        QStringList arguments;
        // Text that must appear in standard error once the operation has finished.
        const char *ended;
    };
    const Case cases[] = {
        {{QStringLiteral("read")}, "# Read From Device ended: result 0 (success)"},
        {{QStringLiteral("diff"), file, QStringLiteral("--unit")}, "ended: result 0 (success)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // -v goes after the command's own arguments and before the port.
        const KelmRun run = Kelm(c.arguments + QStringList{QStringLiteral("-v")} + Port());
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // The exact trace line, with its '>' marker and byte dump, must appear on standard error
        // for both commands.
        EXPECT_TRUE(run.err.contains(QStringLiteral("> 02 4F 34 46 03  |.O4F.|"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.ended))) << run.err.toStdString();
        // The trace bytes must never leak into standard output.
        EXPECT_FALSE(run.out.contains(QStringLiteral("02 4F"))) << "the trace is not data";
    }
    // With -v, read still writes the same data to standard output as a plain read does.
    EXPECT_TRUE(Kelm(QStringList{QStringLiteral("read"), QStringLiteral("-v")} + Port()).out.startsWith(TextTable::Text(11204)));
}

// A simulator started as the README starts it holds a unit that reads clean.
TEST_F(CliTest, TheSimulatorWithoutAnImageServesASoundUnit)
{
    // The simulator is started both ways: kelm-sim with no arguments, and kelm with its sim
    // subcommand.
    for (const QString &program : {QStringLiteral("kelm-sim"), QStringLiteral("kelm")}) {
        SCOPED_TRACE(program.toStdString());
        SimProcess unit;
        // kelm needs the sim subcommand as its argument, while kelm-sim takes none; the program
        // name is passed as the second argument.
        ASSERT_TRUE(unit.Start(program == QLatin1String("kelm") ? QStringList{QStringLiteral("sim")} : QStringList{},
                               program));
        const KelmRun run = Kelm({QStringLiteral("read"), QStringLiteral("--port"), unit.Port()});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // A clean read prints exactly one status line on standard error.
        EXPECT_EQ(run.err, TextTable::Text(11305) + QLatin1Char('\n'));
        // The data must not show that field with the value 0.
        EXPECT_FALSE(run.out.contains(QStringLiteral("Serienummer: 0\n"))) << run.out.toStdString();
    }
    SimProcess blank;
    // --blank starts the simulator with an all-zero memory, to set up the failing case.
    ASSERT_TRUE(blank.Start({QStringLiteral("--blank")}));
    const KelmRun run = Kelm({QStringLiteral("read"), QStringLiteral("-q"), QStringLiteral("--port"), blank.Port()});
    // Reading that memory must fail with status 4 even with -q.
    EXPECT_EQ(run.status, 4) << "an all-zero memory holds no valid CRC";
}

// --help, --version and usage errors alike for the three programs.
TEST_F(CliTest, TheThreeProgramsShareOneCommandLineConvention)
{
    // Paths to the three programs, resolved through TestSupport.
    const QString kelm = TestSupport::BinPath(QStringLiteral("kelm"));
    const QString sim = TestSupport::BinPath(QStringLiteral("kelm-sim"));
    const QString editor = TestSupport::BinPath(QStringLiteral("kelm-programmer"));
    struct Case
    {
        QString program;
        QStringList arguments;
        int status;
        QStringList out;   // parts standard output must hold
        // A command path such as "kelm read": its first word gives the message prefix, and the
        // whole path appears in the help pointer.
        QString errHelpOf; // a usage error: the one line points to "<this> --help"
    };
    const Case cases[] = {
        {kelm, {QStringLiteral("--version")}, 0, {QStringLiteral("kelm 1.3.0.173\n")}, {}},
        {kelm, {QStringLiteral("read"), QStringLiteral("--version")}, 0, {QStringLiteral("kelm 1.3.0.173\n")}, {}},
        {sim, {QStringLiteral("--version")}, 0, {QStringLiteral("kelm-sim 1.3.0.173\n")}, {}},
        {editor, {QStringLiteral("--version")}, 0, {QStringLiteral("kelm-programmer 1.3.0.173\n")}, {}},
        {kelm, {QStringLiteral("--help")}, 0,
         {QStringLiteral("Usage: kelm "), QStringLiteral("--quiet"), QStringLiteral("--verbose"),
          QStringLiteral("--no-backup"), QStringLiteral("KELM_PORT"), QStringLiteral("KELM_TRACE"),
          QStringLiteral(" 12  ")},
         {}},
        {sim, {QStringLiteral("--help")}, 0,
         {QStringLiteral("Usage: kelm-sim [options]"), QStringLiteral("--blank"), QStringLiteral("forget-writes"),
          QStringLiteral("corrupt-after-write:ADDR"), QStringLiteral("Exit status:")},
         {}},
        {editor, {QStringLiteral("--help")}, 0,
         {QStringLiteral("Usage: kelm-programmer [options]"), QStringLiteral("--demo"), QStringLiteral("--lang"),
          QStringLiteral("KELM_PORT"), QStringLiteral("KELM_TRACE")},
         {}},
        {kelm, {}, 2, {}, QStringLiteral("kelm")},
        {kelm, {QStringLiteral("--frobnicate")}, 2, {}, QStringLiteral("kelm")},
        {kelm, {QStringLiteral("read"), QStringLiteral("--frobnicate")}, 2, {}, QStringLiteral("kelm read")},
        {kelm, {QStringLiteral("show")}, 2, {}, QStringLiteral("kelm show")},
        {sim, {QStringLiteral("--frobnicate")}, 2, {}, QStringLiteral("kelm-sim")},
        {sim, {QStringLiteral("extra")}, 2, {}, QStringLiteral("kelm-sim")},
        {sim, {QStringLiteral("--fault"), QStringLiteral("melt")}, 2, {}, QStringLiteral("kelm-sim")},
        {kelm, {QStringLiteral("sim"), QStringLiteral("extra")}, 2, {}, QStringLiteral("kelm sim")},
        {editor, {QStringLiteral("--frobnicate")}, 2, {}, QStringLiteral("kelm-programmer")},
        {editor, {QStringLiteral("--lang"), QStringLiteral("xx")}, 2, {}, QStringLiteral("kelm-programmer")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QFileInfo(c.program).fileName().toStdString() + " " + c.arguments.join(u' ').toStdString());
        // Each program is run directly with the fixture's home path, not through the Kelm helper.
        const KelmRun run = Run(c.program, c.arguments, home.path());
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        for (const QString &part : c.out)
            EXPECT_TRUE(run.out.contains(part)) << part.toStdString() << " in\n" << run.out.toStdString();
        // No help output, in any case, may mention --help-all.
        EXPECT_FALSE(run.out.contains(QStringLiteral("--help-all")));
        // Successful cases write nothing to standard error, and the usage-error checks below are
        // skipped for them.
        if (c.errHelpOf.isEmpty()) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            continue;
        }
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // For "kelm read" this gives "kelm", so the error must start with "kelm: ".
        const QString program = c.errHelpOf.section(u' ', 0, 0);
        EXPECT_TRUE(run.err.startsWith(program + QStringLiteral(": "))) << run.err.toStdString();
        // The simulator, a tool for development, speaks English only.
        const bool simulator = c.errHelpOf.contains(QStringLiteral("sim"));
        const QString pointer = simulator ? QStringLiteral("See '%1 --help'.").arg(c.errHelpOf)
                                          : TextTable::Format(11671, {c.errHelpOf});
        EXPECT_TRUE(run.err.endsWith(pointer + QLatin1Char('\n'))) << run.err.toStdString();
        // The message is a sentence of its own before the pointer.
        EXPECT_TRUE(run.err.endsWith(QStringLiteral(". ") + pointer + QLatin1Char('\n'))
                    || run.err.endsWith(QStringLiteral("! ") + pointer + QLatin1Char('\n')))
            << run.err.toStdString();
        // Exactly one newline means the whole usage error is a single line.
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    }
}

// A usage error is one line in the interface language, the parser's own words
// about the option included, whichever language the machine runs.
TEST_F(CliTest, UsageErrorsAreWhollyInTheInterfaceLanguage)
{
    // Only kelm and kelm-programmer are checked here, since the simulator's errors are English
    // only.
    const QString kelm = TestSupport::BinPath(QStringLiteral("kelm"));
    const QString editor = TestSupport::BinPath(QStringLiteral("kelm-programmer"));
    struct Case
    {
        QString program;
        QStringList arguments;
        QString err;
    };
    // Without --lang the messages are in Swedish, so the expected default language is the one in
    // the first case.
    const Case cases[] = {
        {kelm, {"read", "--frobnicate"},
         "kelm: Ogiltigt argument: Okänt alternativ 'frobnicate'. Se 'kelm read --help'."},
        {kelm, {"read", "--frobnicate", "--lang", "en"},
         "kelm: Invalid argument: Unknown option 'frobnicate'. See 'kelm read --help'."},
        {kelm, {"--lang", "sv", "--frobnicate", "-x"},
         "kelm: Ogiltigt argument: Okända alternativ: frobnicate, x. Se 'kelm --help'."},
        {kelm, {"--lang", "en", "--frobnicate", "-x"},
         "kelm: Invalid argument: Unknown options: frobnicate, x. See 'kelm --help'."},
        {kelm, {"read", "--lang", "sv", "--port"},
         "kelm: Ogiltigt argument: Värde saknas efter '--port'. Se 'kelm read --help'."},
        {kelm, {"read", "--lang=en", "--port"},
         "kelm: Invalid argument: Missing value after '--port'. See 'kelm read --help'."},
        {kelm, {"--lang", "sv", "show", "--json=yes", "c.Kelm"},
         "kelm: Ogiltigt argument: Oväntat värde efter '--json'. Se 'kelm show --help'."},
        {kelm, {"--lang", "en", "show", "--json=yes", "c.Kelm"},
         "kelm: Invalid argument: Unexpected value after '--json'. See 'kelm show --help'."},
        // The last --lang counts, as the parser takes it.
        {kelm, {"--lang", "en", "read", "--lang", "sv", "--frobnicate"},
         "kelm: Ogiltigt argument: Okänt alternativ 'frobnicate'. Se 'kelm read --help'."},
        // An unknown language keeps the default for the parser's complaint.
        {kelm, {"read", "--lang", "fr", "--frobnicate"},
         "kelm: Ogiltigt argument: Okänt alternativ 'frobnicate'. Se 'kelm read --help'."},
        {editor, {"--frobnicate"},
         "kelm-programmer: Ogiltigt argument: Okänt alternativ 'frobnicate'. Se 'kelm-programmer --help'."},
        {editor, {"--frobnicate", "--lang", "en"},
         "kelm-programmer: Invalid argument: Unknown option 'frobnicate'. See 'kelm-programmer --help'."},
        {editor, {"--lang", "en", "--port"},
         "kelm-programmer: Invalid argument: Missing value after '--port'. See 'kelm-programmer --help'."},
    };
    // Every case runs under both machine locales and must give the same text, so the locale never
    // chooses the message language.
    for (const QString &locale : {QStringLiteral("sv_SE.UTF-8"), QStringLiteral("en_US.UTF-8")}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(locale.toStdString() + " " + QFileInfo(c.program).fileName().toStdString() + " "
                         + c.arguments.join(u' ').toStdString());
            // The fourth argument sets the locale the child process runs under.
            const KelmRun run = Run(c.program, c.arguments, home.path(), locale);
            EXPECT_EQ(run.status, 2);
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            // The message is compared whole, including the parser's own words and the final
            // newline.
            EXPECT_EQ(run.err, c.err + QLatin1Char('\n'));
        }
    }
}

// The help of one command: its own options and the statuses it can give.
TEST_F(CliTest, CommandHelpShowsItsOptionsAndExitStatuses)
{
    // Substrings that the command's help must hold, and ones it must not.
    struct Case
    {
        const char *command;
        QStringList has;
        QStringList hasNot;
    };
    // Status numbers are padded to the column width, "  3  " for one digit and " 10  " for two, so
    // "  1  " can never match inside " 11  ".
    const Case cases[] = {
        {"show", {"--json", "  3  ", "  4  "}, {"--port", "--no-backup", " 10  "}},
        {"read", {"-o, --output", "--port", "-v, --verbose", "  6  ", "  8  "}, {"--no-backup", "  9  "}},
        {"write", {"--no-backup", "--port", "  9  ", " 10  ", " 11  ", " 12  "}, {"--json", "  1  "}},
        {"codes", {"--set", "--no-backup", " 10  ", " 12  "}, {" 11  ", "  4  "}},
        {"dst", {"--year", "  2  "}, {"--port", "  5  "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        const KelmRun run = Kelm({QLatin1String(c.command), QStringLiteral("--help")});
        EXPECT_EQ(run.status, 0);
        // The usage line names the command right after the program.
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: kelm %1").arg(QLatin1String(c.command))))
            << run.out.toStdString();
        // Every command's help starts its exit-status list with 0 for success.
        EXPECT_TRUE(run.out.contains(QStringLiteral("Exit status:\n  0  success\n"))) << run.out.toStdString();
        for (const QString &part : c.has)
            EXPECT_TRUE(run.out.contains(part)) << part.toStdString() << " in\n" << run.out.toStdString();
        for (const QString &part : c.hasNot)
            EXPECT_FALSE(run.out.contains(part)) << part.toStdString() << " in\n" << run.out.toStdString();
        // Command help, like the programs' help, never mentions --help-all.
        EXPECT_FALSE(run.out.contains(QStringLiteral("--help-all")));
    }
}

} // namespace
