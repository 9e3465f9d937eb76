/*
 * Installs the build once per suite into a temporary prefix with cmake --install, then checks the
 * installed tree as a machine would use it. It checks that the expected files exist and that the
 * installed kelm runs from there. It checks that the udev rule, desktop entry, MIME package and
 * AppStream metadata agree and pass the system's own tools, and that each manual page matches its
 * program's --help. SetUpTestSuite records the install outcome and its stderr in static members,
 * and every test's SetUp asserts on that outcome. Tool runs the freedesktop helpers and gzip in an
 * environment the test builds, while Run drives the project's own programs.
 */
#include "CliTestSupport.h"
#include "KelmLink.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace {

// The build installed once into a temporary prefix, as `cmake --install` and
// the package put it on a machine.
class InstallTest : public CliTest
{
protected:
    static void SetUpTestSuite()
    {
        // The directory lives until TearDownTestSuite, so every test in the suite reads the same
        // installed tree.
        prefix = std::make_unique<QTemporaryDir>();
        QProcess install;
        // KELM_CMAKE_COMMAND and KELM_BUILD_DIR go through QStringLiteral, so they must be defined
        // as string literals when this file is compiled.
        install.start(QStringLiteral(KELM_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(KELM_BUILD_DIR), QStringLiteral("--prefix"),
                       prefix->path()});
        // A timeout past the 120000 ms wait, a crash or a nonzero exit each leaves installed
        // false.
        installed = install.waitForFinished(120000) && install.exitStatus() == QProcess::NormalExit
            && install.exitCode() == 0;
        // Kept so each test's failure message can show why the install failed.
        installError = QString::fromUtf8(install.readAllStandardError());
    }
    // Releasing the QTemporaryDir removes the prefix and everything installed into it.
    static void TearDownTestSuite() { prefix.reset(); }

    void SetUp() override
    {
        CliTest::SetUp();
        // Installing takes every program; a build of only some targets has not made them all.
        if (!QFileInfo::exists(TestSupport::BinPath(QStringLiteral("kelm-programmer"))))
            GTEST_SKIP() << "kelm-programmer is not built";
        // The install ran once, but each test asserts on its outcome here, so each one fails with
        // cmake's stderr instead of running against an incomplete prefix.
        ASSERT_TRUE(installed) << installError.toStdString();
    }

    // Paths are relative to the prefix, e.g. "bin/kelm" becomes <prefix>/bin/kelm; prefix exists
    // only between SetUpTestSuite and TearDownTestSuite.
    static QString Installed(const QString &relative) { return prefix->filePath(relative); }
    static QString InstalledText(const QString &relative)
    {
        // Read as UTF-8 because the tests compare the installed text against non-ASCII strings.
        return QString::fromUtf8(TestSupport::ReadAll(Installed(relative)));
    }

    // A tool run in an environment of its own: only what the test gives.
    KelmRun Tool(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        QProcess process;
        // Only the variables in environment reach the child, which lets
        // ConfigurationFilesOpenInTheEditor hide the tester's own MIME and desktop databases.
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        KelmRun run;
        // A program that does not start, e.g. a helper missing on the machine, or one that runs
        // past a minute fails the test and returns a default KelmRun.
        if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
            ADD_FAILURE() << program.toStdString() << " did not run";
            return run;
        }
        // A crash is reported as status -1, so it never matches an expected exit code such as 0.
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Static, because the install runs once per suite and not once per test.
    static std::unique_ptr<QTemporaryDir> prefix;
    static bool installed;
    static QString installError;
};

std::unique_ptr<QTemporaryDir> InstallTest::prefix;
bool InstallTest::installed = false;
QString InstallTest::installError;

TEST_F(InstallTest, InstalledTreeRunsFromItsOwnFolders)
{
    // Each path must be a regular file, not merely exist, so a directory in its place fails.
    for (const char *file : {"bin/kelm", "bin/kelm-programmer", "bin/kelm-sim", "share/kelm-programmer/Values.i",
                             "share/kelm-programmer/Default.b", "share/applications/kelm-programmer.desktop",
                             "share/icons/hicolor/scalable/apps/kelm-programmer.svg",
                             "share/icons/hicolor/48x48/apps/kelm-programmer.png",
                             "share/icons/hicolor/256x256/apps/kelm-programmer.png",
                             "share/icons/hicolor/scalable/mimetypes/application-x-kelm-configuration.svg",
                             "share/mime/packages/kelm-programmer.xml",
                             "share/metainfo/se.vorn.kelm_programmer.metainfo.xml",
                             "share/man/man1/kelm.1.gz", "share/man/man1/kelm-programmer.1.gz",
                             "share/man/man1/kelm-sim.1.gz", "share/doc/kelm-programmer/copyright",
                             "share/doc/kelm-programmer/changelog.gz", "lib/udev/rules.d/60-kelm-qev.rules"})
        EXPECT_TRUE(QFileInfo(Installed(QLatin1String(file))).isFile()) << file;

    const QString desktop = InstalledText(QStringLiteral("share/applications/kelm-programmer.desktop"));
    // The leading newline ties each key to the start of a line. The Icon line must also end right
    // after the name, so a suffixed icon name fails.
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=kelm-programmer")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nIcon=kelm-programmer\n")));

    // The installed kelm finds its value lists in share/kelm-programmer.
    const KelmRun run = Run(Installed(QStringLiteral("bin/kelm")),
                            {QStringLiteral("show"), QStringLiteral("share/kelm-programmer/Default.b")}, prefix->path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The expected line is Swedish, the language used when no --lang is given. It shows that the
    // run got past loading the file and labelled its fields.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Larm när dörr stängs : Larmtyp: Dörr stängd\n"))) << run.out.toStdString();
}

// The QEV's serial port, and only it, goes to the dialout group and to the
// user at the desktop (uaccess), and ModemManager keeps away from it.
TEST_F(InstallTest, UdevRuleGivesTheQevToDialoutAndTheDesktopUser)
{
    // The seat rules (73-seat-late) turn the tag into access, so ours must come first.
    const QStringList files = QDir(Installed(QStringLiteral("lib/udev/rules.d"))).entryList({QStringLiteral("*kelm*.rules")});
    // There is exactly one kelm rules file. Its number prefix, the part before the first '-', must
    // sort it before 73, e.g. "60-kelm-qev.rules" gives 60.
    ASSERT_EQ(files.size(), 1);
    EXPECT_LT(files.front().section(u'-', 0, 0).toInt(), 73) << files.front().toStdString();
    const QStringList lines = InstalledText(QStringLiteral("lib/udev/rules.d/") + files.front()).split(u'\n');
    // The rule must match the device by the same product string KelmLink uses for the QEV, so both
    // must change together.
    const QString product = QStringLiteral("ATTRS{product}==\"%1\"").arg(QLatin1String(KelmLink::QevDescription));
    QStringList ttyRules;
    for (const QString &line : lines) {
        // Only tty-subsystem lines count; other lines such as comments are ignored, and a second
        // tty rule fails the assertion below.
        if (line.startsWith(QStringLiteral("SUBSYSTEM==\"tty\"")))
            ttyRules << line;
    }
    ASSERT_EQ(ttyRules.size(), 1) << lines.join(u'\n').toStdString();
    const QString rule = ttyRules.front();
    // Each clause is checked as a substring of the single tty rule, so their order within the rule
    // is free.
    for (const QString &part : {product, QStringLiteral("GROUP=\"dialout\""), QStringLiteral("MODE=\"0660\""),
                                QStringLiteral("TAG+=\"uaccess\""), QStringLiteral("ENV{ID_MM_DEVICE_IGNORE}=\"1\"")})
        EXPECT_TRUE(rule.contains(part)) << part.toStdString() << " missing in " << rule.toStdString();
}

// A double-click on a configuration in a file manager: the MIME database of
// the prefix gives the file its type, and the desktop database names the
// editor as the application for it.
TEST_F(InstallTest, ConfigurationFilesOpenInTheEditor)
{
    const QString share = Installed(QStringLiteral("share"));
    // Starts empty: only the variables inserted below reach the tools.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), home.path());
    // The per-user and system config locations point at folders that do not exist, so neither the
    // tester's associations nor system defaults can answer the queries.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("no-data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("no-config")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("no-config-dirs")));
    // Only the prefix's share folder is searched for data, so the databases built below are the
    // only ones the queries see.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), share);
    // A desktop name with no special handling, so xdg-mime takes its generic path rather than a
    // desktop-specific one.
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));

    // xdg-mime needs the MIME cache to map a file to its type and the desktop cache to name a
    // default application. Both are built here from the installed files alone.
    KelmRun run = Tool(QStringLiteral("update-mime-database"), {share + QStringLiteral("/mime")}, environment);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    run = Tool(QStringLiteral("update-desktop-database"), {share + QStringLiteral("/applications")}, environment);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    // Mixed case and a non-ASCII name check that the extension matches case-insensitively and that
    // the name reaches the tools intact.
    for (const char *name : {"Anläggning.Kelm", "unit.kelm", "BACKUP.KELM"}) {
        const QString file = WriteFile(QString::fromUtf8(name), ShippedDefault());
        run = Tool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file}, environment);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed(), QStringLiteral("application/x-kelm-configuration")) << name;
    }
    // The default application comes from the MimeType line of the installed desktop entry, as
    // recorded in the cache just built.
    run = Tool(QStringLiteral("xdg-mime"),
               {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-kelm-configuration")},
               environment);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("kelm-programmer.desktop"));
}

// The desktop entry and the AppStream metadata pass their validators and name
// the same application, file type and screenshot as the rest of the project.
TEST_F(InstallTest, DesktopEntryAndAppStreamMetadataValidate)
{
    // Unlike the MIME queries, the validators run with the tester's own environment.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString desktopFile = Installed(QStringLiteral("share/applications/kelm-programmer.desktop"));
    KelmRun run = Tool(QStringLiteral("desktop-file-validate"), {desktopFile}, environment);
    EXPECT_EQ(run.status, 0);
    // Any output fails the test, even a warning with status 0, so the entry must be free of hints
    // as well as errors.
    EXPECT_EQ(run.out + run.err, QString());

    const QString metainfoFile = Installed(QStringLiteral("share/metainfo/se.vorn.kelm_programmer.metainfo.xml"));
    // --no-net keeps validation offline, so the screenshot URL is checked for form only.
    run = Tool(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfoFile},
               environment);
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();

    const QString metainfo = InstalledText(QStringLiteral("share/metainfo/se.vorn.kelm_programmer.metainfo.xml"));
    const QString desktop = InstalledText(QStringLiteral("share/applications/kelm-programmer.desktop"));
    const QString mime = InstalledText(QStringLiteral("share/mime/packages/kelm-programmer.xml"));
    // These four checks tie the metadata, the desktop entry and the MIME package to one type name
    // and one desktop id.
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">kelm-programmer.desktop</launchable>")));
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<mediatype>application/x-kelm-configuration</mediatype>")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nMimeType=application/x-kelm-configuration;")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<mime-type type=\"application/x-kelm-configuration\">")));

    // The screenshot is the README's picture, published under the same path.
    const QRegularExpressionMatch image =
        QRegularExpression(QStringLiteral("<image>https://[^<]*/(docs/[^</]+\\.png)</image>")).match(metainfo);
    // The capture is the path starting at docs/, e.g. ".../docs/main.png" yields "docs/main.png".
    // The README must link that same path in markdown form "](docs/main.png)".
    ASSERT_TRUE(image.hasMatch()) << metainfo.toStdString();
    const QString readme = QString::fromUtf8(TestSupport::ReadAll(TestSupport::SourcePath(QStringLiteral("README.md"))));
    EXPECT_TRUE(readme.contains(QStringLiteral("](%1)").arg(image.captured(1)))) << image.captured(1).toStdString();
}

// The manual pages are made from the programs' own --help: every option a
// program names, and for kelm every command with its options, is in its page,
// beside the sections the include files add.
TEST_F(InstallTest, ManualPagesCoverEveryOptionAndCommand)
{
    // Matches lowercase hyphenated long options such as --memory-out; short options and uppercase
    // placeholders are not collected.
    const QRegularExpression longOption(QStringLiteral("--[a-z][a-z-]*"));
    const auto optionsOf = [&](const QString &help) {
        QSet<QString> options;
        for (const QRegularExpressionMatch &m : longOption.globalMatch(help))
            options << m.captured();
        return options;
    };
    for (const char *program : {"kelm", "kelm-programmer", "kelm-sim"}) {
        SCOPED_TRACE(program);
        const QString page = QStringLiteral("share/man/man1/%1.1.gz").arg(QLatin1String(program));
        // Pages are installed compressed; gzip -dc writes the text to stdout and leaves the
        // installed file as it is.
        const KelmRun unzip = Tool(QStringLiteral("gzip"), {QStringLiteral("-dc"), Installed(page)},
                                   QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(unzip.status, 0) << unzip.err.toStdString();
        QString text = unzip.out;
        // Man source escapes hyphens as \-, so they are unescaped before option names are searched
        // for.
        text.replace(QStringLiteral("\\-"), QStringLiteral("-"));

        const QString binary = TestSupport::BinPath(QLatin1String(program));
        // Options come from the built binary's help; the installed tree was made from the same
        // build directory.
        const KelmRun help = Run(binary, {QStringLiteral("--help")}, home.path());
        for (const QString &option : optionsOf(help.out))
            EXPECT_TRUE(text.contains(option)) << option.toStdString();
        // Only kelm has commands; the other programs' checks end here.
        if (QLatin1String(program) != QLatin1String("kelm"))
            continue;

        // The command list is the block after "Commands:" up to the next blank line. Each line's
        // first word is the command, e.g. "  show  ..." gives "show".
        const QString commandList = help.out.section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
        QStringList commands;
        for (const QString &line : commandList.split(u'\n', Qt::SkipEmptyParts))
            commands << line.simplified().section(u' ', 0, 0);
        // At least five commands guards against a parse that finds an empty or cut-off list, which
        // would let the loop below pass with nothing checked.
        EXPECT_GE(commands.size(), 5) << help.out.toStdString();
        for (const QString &command : commands) {
            // Each command needs its own subsection heading, and each option in its own --help
            // must appear somewhere in the page.
            EXPECT_TRUE(text.contains(QStringLiteral(".SS \"kelm %1").arg(command))) << command.toStdString();
            const KelmRun commandHelp = Run(binary, {command, QStringLiteral("--help")}, home.path());
            for (const QString &option : optionsOf(commandHelp.out))
                EXPECT_TRUE(text.contains(option)) << command.toStdString() << " " << option.toStdString();
        }
    }
}

// Each manual page has one section of each kind, and what they say is true:
// the exit statuses are exactly those of the program's --help, including the
// ones the program gives for help and for a bad command line; each variable
// is described once; the files a technician looks for are named; no option
// is named that the program rejects.
TEST_F(InstallTest, ManualPagesHaveOneTrueSectionOfEachKind)
{
    // One row per program: an argument list the program must reject with status 2, and the names
    // the page's FILES section must mention.
    struct Page
    {
        const char *program;
        QStringList badCommandLine; // each program's usage error, exit status 2
        QStringList files;          // named in FILES
    };
    const Page pages[] = {
        {"kelm", {QStringLiteral("show"), QStringLiteral("--no-such-option")},
         {QStringLiteral("History.sqlite"), QStringLiteral("History.sqlite.damaged-"), QStringLiteral("Backups/"),
          QStringLiteral("--no-backup")}},
        {"kelm-programmer", {QStringLiteral("--lang"), QStringLiteral("xx")},
         {QStringLiteral("History.sqlite"), QStringLiteral("History.sqlite.damaged-"), QStringLiteral("Values.ini")}},
        {"kelm-sim", {QStringLiteral("--fault"), QStringLiteral("no-such-fault")},
         {QStringLiteral("/usr/share/kelm-programmer/Default.b"), QStringLiteral("--memory-out")}},
    };
    // Headings are counted by their full text as written, so "EXIT STATUS" keeps its quotes, as in
    // the required list below.
    const QRegularExpression sectionHeading(QStringLiteral("^\\.SH (.*)$"), QRegularExpression::MultilineOption);
    // A tag is the first word after .B or .BR on the line following .TP, e.g. an environment
    // variable name or an exit status number.
    const QRegularExpression tag(QStringLiteral("^\\.TP\n\\.BR? ([^ \n]+)"), QRegularExpression::MultilineOption);
    // Returns the text between the named heading and the next .SH. It is empty when the heading is
    // missing, so the checks on that section then fail.
    const auto sectionOf = [](const QString &text, const QString &heading) {
        return text.section(QStringLiteral(".SH ") + heading + u'\n', 1).section(QStringLiteral("\n.SH "), 0, 0);
    };
    for (const Page &page : pages) {
        const QString program = QLatin1String(page.program);
        SCOPED_TRACE(page.program);
        const KelmRun unzip = Tool(QStringLiteral("gzip"),
                                   {QStringLiteral("-dc"), Installed(QStringLiteral("share/man/man1/%1.1.gz").arg(program))},
                                   QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(unzip.status, 0) << unzip.err.toStdString();
        QString text = unzip.out;
        text.replace(QStringLiteral("\\-"), QStringLiteral("-"));

        QMap<QString, int> headings;
        for (const QRegularExpressionMatch &m : sectionHeading.globalMatch(text))
            ++headings[m.captured(1)];
        for (const char *required : {"NAME", "SYNOPSIS", "DESCRIPTION", "\"EXIT STATUS\"", "ENVIRONMENT", "FILES",
                                     "EXAMPLES", "\"SEE ALSO\""})
            EXPECT_EQ(headings.value(QLatin1String(required)), 1) << required;
        // Beyond the required headings, no heading of any kind may appear twice.
        for (auto it = headings.cbegin(); it != headings.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();

        QMap<QString, int> variables;
        for (const QRegularExpressionMatch &m : tag.globalMatch(sectionOf(text, QStringLiteral("ENVIRONMENT"))))
            ++variables[m.captured(1)];
        for (const char *variable : {"KELM_PORT", "KELM_TRACE"})
            EXPECT_EQ(variables.value(QLatin1String(variable)), 1) << variable;
        // No variable may be listed twice in ENVIRONMENT, whether or not it is one of the two
        // required ones.
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();

        const QString binary = TestSupport::BinPath(program);
        const KelmRun help = Run(binary, {QStringLiteral("--help")}, home.path());
        ASSERT_EQ(help.status, 0) << help.err.toStdString();
        // The bad command line is run to prove that status 2 is really returned, not only named in
        // the help.
        const KelmRun usageError = Run(binary, page.badCommandLine, home.path());
        EXPECT_EQ(usageError.status, 2) << usageError.err.toStdString();
        QSet<QString> helpStatuses;
        // The statuses are the lines after "Exit status:" up to a blank line whose first word
        // starts with a digit, e.g. "  13  ..." gives "13"; wrapped continuation lines are
        // skipped.
        const QString statusList =
            help.out.section(QStringLiteral("Exit status:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
        for (const QString &line : statusList.split(u'\n', Qt::SkipEmptyParts)) {
            const QString first = line.simplified().section(u' ', 0, 0);
            if (!first.isEmpty() && first.front().isDigit())
                helpStatuses << first;
        }
        // Both 0 and 2 must be listed, since --help and the bad command line above return them.
        EXPECT_TRUE(helpStatuses.contains(QStringLiteral("0")) && helpStatuses.contains(QStringLiteral("2")))
            << statusList.toStdString();
        QSet<QString> pageStatuses;
        for (const QRegularExpressionMatch &m : tag.globalMatch(sectionOf(text, QStringLiteral("\"EXIT STATUS\""))))
            pageStatuses << m.captured(1);
        // A set comparison: page and help name the same statuses, none more and none fewer, in any
        // order.
        EXPECT_EQ(pageStatuses, helpStatuses);

        const QString files = sectionOf(text, QStringLiteral("FILES"));
        for (const QString &file : page.files)
            EXPECT_TRUE(files.contains(file)) << file.toStdString();

        // A page may name --help-all only if the program accepts it with status 0.
        if (text.contains(QStringLiteral("--help-all"))) {
            const KelmRun helpAll = Run(binary, {QStringLiteral("--help-all")}, home.path());
            EXPECT_EQ(helpAll.status, 0) << "the page names --help-all, which the program rejects";
        }
    }
}

} // namespace
