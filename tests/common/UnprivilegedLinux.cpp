/*
 * Runs permission tests as the user "nobody" when the suite runs as root. Prefix builds a setpriv
 * command from his uid and gid, and GiveTo hands a folder tree to him. RunnablePath and
 * Environment copy a program or a sanitizer suppression file into a shared temporary folder when
 * he cannot reach the original. RerunCurrentTest ties these together: it starts this test program
 * again under the prefix, filtered to the current test, and checks its output. May probes access
 * by running test(1) as him, so each check reflects his real permissions.
 */
#include "Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace Unprivileged {

namespace {

constexpr const char *UserName = "nobody";

bool Find(uid_t &uid, gid_t &gid)
{
    // A null result means the passwd database has no such user; every helper then reports that
    // there is no one to run as.
    const passwd *user = getpwnam(UserName);
    if (!user)
        return false;
    uid = user->pw_uid;
    gid = user->pw_gid;
    return true;
}

// Asks whether "nobody" passes test's flag on the path ("-r" read, "-x" execute); exit code 0
// means yes, and having no prefix counts as no.
bool May(const char *test, const QString &path)
{
    const QStringList prefix = Prefix();
    if (prefix.isEmpty())
        return false;
    return QProcess::execute(prefix.first(), prefix.mid(1) + QStringList{QStringLiteral("test"), QLatin1String(test), path})
        == 0;
}

// A folder for copies of programs, readable by everyone, kept for the run.
QString CopyFolder()
{
    // Made once per process and named by its pid, with mode 0755 so that "nobody" can read and
    // enter it but not write to it.
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/kelm-unprivileged-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                        | QFileDevice::ExeOther);
        // The lambda cannot capture, so it rebuilds the same path from getpid at normal exit and
        // removes the folder.
        std::atexit([] { QDir(QDir::tempPath() + QStringLiteral("/kelm-unprivileged-%1").arg(getpid())).removeRecursively(); });
        return path;
    }();
    return folder;
}

} // namespace

bool NeedsOtherUser()
{
    return geteuid() == 0;
}

QStringList Prefix()
{
    uid_t uid = 0;
    gid_t gid = 0;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Both the user and setpriv are needed; if either is missing the result is empty, which
    // callers read as "no such user".
    if (!Find(uid, gid) || setpriv.isEmpty())
        return {};
    // --clear-groups drops root's supplementary groups so only his group applies; "--" ends
    // setpriv's options so the program's arguments are not parsed as its own.
    return {setpriv, QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
            QStringLiteral("--clear-groups"), QStringLiteral("--")};
}

bool GiveTo(const QString &folder)
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (!Find(uid, gid))
        return false;
    // given starts with the folder's own chown and ANDs in each later step, so one failure makes
    // the result false while the rest still runs.
    bool given = ::chown(QFile::encodeName(folder).constData(), uid, gid) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        given = ::lchown(QFile::encodeName(it.next()).constData(), uid, gid) == 0 && given;
    // The folders above it (a temporary folder is private to its maker) must let him pass.
    for (QDir up(QFileInfo(folder).absolutePath()); !up.isRoot(); up.cdUp()) {
        const QFileInfo info(up.absolutePath());
        if (!(info.permissions() & QFileDevice::ExeOther))
            given = QFile::setPermissions(up.absolutePath(), info.permissions() | QFileDevice::ExeOther) && given;
    }
    return given;
}

QProcessEnvironment Environment(QProcessEnvironment environment)
{
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QString options = environment.value(QStringLiteral("LSAN_OPTIONS"));
    static const QRegularExpression suppressions(QStringLiteral("suppressions=([^:]+)"));
    const QRegularExpressionMatch match = suppressions.match(options);
    // The path is the text after "suppressions=" up to the next colon: for
    // "detect_leaks=1:suppressions=/root/lsan.supp" it is /root/lsan.supp. The file is copied only
    // when he cannot read it.
    if (match.hasMatch() && !May("-r", match.captured(1))) {
        const QString copy = CopyFolder() + QStringLiteral("/lsan.supp");
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(copy);
        QFile::copy(match.captured(1), copy);
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Only the captured path is replaced, so the other sanitizer options stay as they were.
        options.replace(match.capturedStart(1), match.capturedLength(1), copy);
        environment.insert(QStringLiteral("LSAN_OPTIONS"), options);
    }
    return environment;
}

QString RunnablePath(const QString &program, const QStringList &besideFiles)
{
    if (May("-x", program))
        return program;
    const QFileInfo info(program);
    const QString copy = CopyFolder() + QLatin1Char('/') + info.fileName();
    // The copy and its beside files are made only on the first call; later calls return the
    // existing copy.
    if (!QFileInfo::exists(copy)) {
        QFile::copy(program, copy);
        for (const QString &name : besideFiles)
            QFile::copy(info.absolutePath() + QLatin1Char('/') + name, CopyFolder() + QLatin1Char('/') + name);
    }
    return copy;
}

bool RerunCurrentTest()
{
    if (!NeedsOtherUser())
        return false;
    const QStringList prefix = Prefix();
    if (prefix.isEmpty()) {
        // GTEST_SKIP returns from the function it sits in, so the lambda records the skip and this
        // function can still return true.
        [] { GTEST_SKIP() << "runs as root, and there is no user \"" << UserName << "\" to run this test as"; }();
        return true;
    }
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The filter names exactly this test, as in --gtest_filter=Suite.Name.
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcess child;
    QProcessEnvironment environment = Environment(QProcessEnvironment::systemEnvironment());
    // Root's home is not his.
    environment.insert(QStringLiteral("HOME"), QDir::tempPath());
    child.setProcessEnvironment(environment);
    // The child starts in the temporary folder, which he can enter, rather than in the folder this
    // process runs in.
    child.setWorkingDirectory(QDir::tempPath());
    // The two streams are merged so that a failure message shows everything the child printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(prefix.first(), prefix.mid(1) + QStringList{RunnablePath(QCoreApplication::applicationFilePath()), filter});
    // The child gets 10 s to start and 5 min to finish; if it never starts, the wait for its end
    // is skipped.
    const bool finished = child.waitForStarted(10000) && child.waitForFinished(300000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(finished) << "the test as " << UserName << " did not finish";
    EXPECT_EQ(child.exitCode(), 0) << "the test as " << UserName << ":\n" << output.toStdString();
    // Exit code 0 also comes from a filter that matches nothing, so the output must report one
    // passing test.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << "the test as " << UserName << " did not run:\n" << output.toStdString();
    // True whatever the child's outcome, since that outcome is already recorded and the caller
    // must not run the test again.
    return true;
}

} // namespace Unprivileged
