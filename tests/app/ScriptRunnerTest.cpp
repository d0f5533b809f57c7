// Golden transcripts: tarnwick-script runs each script of golden/ on a fresh copy of the demo
// database, in a working folder holding a copy of golden/, and every line it prints must match
// NAME.out ("<DIR>" standing for the working folder); files under NAME.spool/ must match the
// files the run left in the working folder. A script may start with "-- args: ..." for extra
// arguments ("<DB>" standing for the database string), "-- exit: N" for the exit status it
// must end with (0 otherwise), "-- input: NAME" to be read from standard input under the file
// name NAME ("-" or "/dev/stdin"), and "-- terminal: A|B" for answers typed at a terminal, one
// per question. Without that header the runner has no terminal at all. Each script runs twice:
// on the embedded driver, and through the client driver on the stand-in client library
// (tests/standin), which serves the same database file as the service "stand-in" and takes the
// password "tiger" (on standard input, or as the first terminal answer); a script that cannot
// run there says "-- client driver: skip, REASON".
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

QString GoldenDir()
{
    return QStringLiteral(TARNWICK_GOLDEN_DIR);
}

QString RunnerPath()
{
    return QCoreApplication::applicationDirPath() + "/../bin/tarnwick-script";
}

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
    }
}

// The demo database, created once per test run, copied for every case.
QString DemoDatabase()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        SetEmbeddedDatabaseFolder(folder.path());
        TOracleSession session;
        session.LogOn("SCOTT", QString(), "embedded:demo");
        session.LogOff();
        return folder.filePath("demo.db");
    }();
    return path;
}

QStringList GoldenCases()
{
    QStringList names;
    for (const QFileInfo& info : QDir(GoldenDir()).entryInfoList({"*.sql"}, QDir::Files, QDir::Name))
        names << info.completeBaseName();
    return names;
}

QString HeaderValue(const QString& script, const QString& key)
{
    const QRegularExpression pattern("^-- " + key + ": (.*)$", QRegularExpression::MultilineOption);
    return pattern.match(script).captured(1).trimmed();
}

// A pseudo-terminal that becomes the controlling terminal of a process started with it.
class TTestTerminal
{
public:
    TTestTerminal()
    {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        if (Master >= 0 && grantpt(Master) == 0 && unlockpt(Master) == 0)
            SlaveName = QByteArray(ptsname(Master));
    }
    ~TTestTerminal()
    {
        if (Master >= 0)
            close(Master);
    }

    // The process starts in a session of its own; with a terminal, that terminal controls it.
    void Prepare(QProcess& process, bool withTerminal) const
    {
        const QByteArray slave = withTerminal ? SlaveName : QByteArray();
        process.setChildProcessModifier([slave] {
            setsid();
            if (!slave.isEmpty())
                open(slave.constData(), O_RDWR);
        });
    }

    // Types each answer once its question (a text ending in ": ") has appeared.
    void Answer(const QStringList& answers)
    {
        QByteArray shown;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            while (shown.count(": ") <= i) {
                pollfd fd {Master, POLLIN, 0};
                if (poll(&fd, 1, 20000) <= 0)
                    return;
                char buffer[256];
                const ssize_t n = read(Master, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                shown.append(buffer, n);
            }
            const QByteArray line = answers[i].toUtf8() + "\n";
            if (write(Master, line.constData(), size_t(line.size())) < 0)
                return;
        }
    }

private:
    int Master = -1;
    QByteArray SlaveName;
};

class ScriptRunnerTest : public testing::TestWithParam<QString>
{
protected:
    void RunGolden(bool throughClientDriver);
};

void ScriptRunnerTest::RunGolden(bool throughClientDriver)
{
    const QString name = GetParam();
    const QString script = ReadText(GoldenDir() + "/" + name + ".sql");
    const QString clientDriver = HeaderValue(script, "client driver");
    if (throughClientDriver && clientDriver.startsWith("skip"))
        GTEST_SKIP() << clientDriver.toStdString();
    QTemporaryDir work;
    QTemporaryDir databaseFolder;
    CopyTree(GoldenDir(), work.path());
    const QString database = databaseFolder.filePath("stand-in.db");
    ASSERT_TRUE(QFile::copy(DemoDatabase(), database));

    const QString target = throughClientDriver ? QStringLiteral("//localhost/stand-in") : database;
    QStringList arguments {"-u", "SCOTT", "-d", target};
    // The header's words are split before the database's path goes in: the path may hold blanks
    // (a temporary folder named after an application name with a blank in it).
    for (QString word : HeaderValue(script, "args").split(' ', Qt::SkipEmptyParts))
        arguments << word.replace("<DB>", target);
    const QString input = HeaderValue(script, "input");
    arguments << (input.isEmpty() ? name + ".sql" : input);
    QProcess runner;
    runner.setWorkingDirectory(work.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    if (throughClientDriver) {
        environment.insert("LD_LIBRARY_PATH", TARNWICK_STANDIN_DIR);
        environment.insert("TARNWICK_STANDIN_DATA", databaseFolder.path());
    }
    runner.setProcessEnvironment(environment);
    // Through the client driver the logon's password is the first question at a terminal.
    const QString typed = HeaderValue(script, "terminal");
    QStringList answers = typed.isEmpty() ? QStringList() : typed.split('|');
    if (throughClientDriver && !answers.isEmpty())
        answers.prepend("tiger");
    TTestTerminal terminal;
    terminal.Prepare(runner, !answers.isEmpty());
    runner.start(RunnerPath(), arguments);
    ASSERT_TRUE(runner.waitForStarted(30000));
    if (!input.isEmpty()) {
        QFile file(GoldenDir() + "/" + name + ".sql");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        runner.write(file.readAll());
    } else if (throughClientDriver && answers.isEmpty()) {
        runner.write("tiger\n");
    }
    runner.closeWriteChannel();
    if (!answers.isEmpty())
        terminal.Answer(answers);
    ASSERT_TRUE(runner.waitForFinished(60000)) << "tarnwick-script did not end";
    const QString output = QString::fromUtf8(runner.readAllStandardOutput()).replace(work.path(), "<DIR>");
    EXPECT_EQ(output.toStdString(), ReadText(GoldenDir() + "/" + name + ".out").toStdString())
        << QString::fromUtf8(runner.readAllStandardError()).toStdString();
    const QString exit = HeaderValue(script, "exit");
    EXPECT_EQ(runner.exitCode(), exit.isEmpty() ? 0 : exit.toInt());

    const QString spoolDir = GoldenDir() + "/" + name + ".spool";
    QDirIterator expected(spoolDir, QDir::Files, QDirIterator::Subdirectories);
    while (expected.hasNext()) {
        const QString file = expected.next();
        const QString produced = work.filePath(QDir(spoolDir).relativeFilePath(file));
        EXPECT_EQ(ReadText(produced).replace(work.path(), "<DIR>").toStdString(), ReadText(file).toStdString())
            << produced.toStdString();
    }
}

TEST_P(ScriptRunnerTest, TranscriptMatchesGolden)
{
    RunGolden(false);
}

TEST_P(ScriptRunnerTest, TranscriptThroughTheClientDriverMatchesGolden)
{
    RunGolden(true);
}

INSTANTIATE_TEST_SUITE_P(Golden, ScriptRunnerTest, testing::ValuesIn(GoldenCases()),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

TEST(ScriptRunnerUsageTest, BadUsageEndsWithStatusTwo)
{
    const QList<QStringList> cases {{}, {"-u"}, {"-x", "a.sql"}, {"-D", "novalue", "a.sql"}, {"a.sql", "b.sql"},
                                    {"/no/such/script.sql"}};
    for (const QStringList& arguments : cases) {
        QProcess runner;
        runner.start(RunnerPath(), arguments);
        ASSERT_TRUE(runner.waitForFinished(30000));
        EXPECT_EQ(runner.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(runner.readAllStandardError().contains("usage:"));
    }
}

TEST(ScriptRunnerInterruptTest, FirstInterruptBreaksRollsBackKeepsTheOutputAndFails)
{
    QTemporaryDir work;
    const QString database = work.filePath("demo.db");
    ASSERT_TRUE(QFile::copy(DemoDatabase(), database));
    QFile script(work.filePath("long.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("update dept set loc = 'GONE';\nprompt started\n"
                 "select count(*) from emp a, emp b, emp c, emp d, emp e, emp f, emp g, emp h;\nprompt never\n");
    script.close();

    QProcess runner;
    runner.setWorkingDirectory(work.path());
    runner.setStandardOutputFile(work.filePath("out.txt"));
    runner.start(RunnerPath(), {"-u", "SCOTT", "-d", database, "long.sql"});
    ASSERT_TRUE(runner.waitForStarted(30000));
    QThread::msleep(3000);
    ASSERT_EQ(kill(pid_t(runner.processId()), SIGINT), 0);
    ASSERT_TRUE(runner.waitForFinished(30000)) << "the interrupt did not end the run";
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 1);
    const QString output = ReadText(work.filePath("out.txt"));
    EXPECT_TRUE(output.contains("updated.\nstarted\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("ORA-01013")) << output.toStdString();
    EXPECT_FALSE(output.contains("never"));

    TOracleSession session;
    session.LogOn("SCOTT", QString(), database);
    TOracleQuery query(&session);
    query.SetSQL("select count(*) from dept where loc = 'GONE'");
    query.Execute();
    EXPECT_EQ(query.Field(0).ToInt64(), 0) << "the update was not rolled back";
}

// A mistyped embedded database name must not become an empty database: without --create the
// runner refuses a missing one (exit status 1) and makes no file; with it, the run creates it.
TEST(ScriptRunnerCreateTest, AMissingEmbeddedDatabaseIsCreatedOnlyWithCreate)
{
    QTemporaryDir work;
    QFile script(work.filePath("one.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("create table t (n number);\n");
    script.close();
    const QString name = QString("create_test_%1").arg(QCoreApplication::applicationPid());
    const QString file = QCoreApplication::applicationDirPath() + "/../bin/Databases/" + name + ".db";
    const auto run = [&](const QStringList& extra) {
        QProcess runner;
        runner.setWorkingDirectory(work.path());
        runner.start(RunnerPath(), QStringList({"-d", "embedded:" + name}) + extra + QStringList({"one.sql"}));
        EXPECT_TRUE(runner.waitForFinished(30000));
        return std::pair(runner.exitCode(), QString::fromUtf8(runner.readAllStandardError() + runner.readAllStandardOutput()));
    };

    const auto [refusedStatus, refusedText] = run({});
    EXPECT_EQ(refusedStatus, 1);
    EXPECT_EQ(refusedText, "tarnwick-script: the database " + name + " does not exist; give --create to create it\n");
    EXPECT_FALSE(QFile::exists(file));

    const auto [createdStatus, createdText] = run({"--create"});
    EXPECT_EQ(createdStatus, 0) << createdText.toStdString();
    EXPECT_EQ(createdText, "Table created.\n");
    EXPECT_TRUE(QFile::exists(file));
    QFile::remove(file);
}

}
