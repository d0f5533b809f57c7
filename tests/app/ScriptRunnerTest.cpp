// Golden transcripts: tarnwick-script runs each script of golden/ on a fresh copy of the demo
// database, in a working folder holding a copy of golden/, and every line it prints must match
// NAME.out ("<DIR>" standing for the working folder); files under NAME.spool/ must match the
// files the run left in the working folder. A script may start with "-- args: ..." for extra
// arguments and "-- exit: N" for the exit status it must end with (0 otherwise). Each script
// runs twice: on the embedded driver, and through the client driver on the stand-in client
// library (tests/standin), which serves the same database file as the service "stand-in",
// unless the script says "-- client driver: skip, REASON".
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    QStringList arguments {"-u", "SCOTT", "-d", throughClientDriver ? QStringLiteral("//localhost/stand-in") : database};
    const QString extra = HeaderValue(script, "args");
    if (!extra.isEmpty())
        arguments << extra.split(' ', Qt::SkipEmptyParts);
    arguments << name + ".sql";
    QProcess runner;
    runner.setWorkingDirectory(work.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    if (throughClientDriver) {
        environment.insert("LD_LIBRARY_PATH", TARNWICK_STANDIN_DIR);
        environment.insert("TARNWICK_STANDIN_DATA", databaseFolder.path());
    }
    runner.setProcessEnvironment(environment);
    runner.start(RunnerPath(), arguments);
    // The password prompt reads a line from standard input.
    runner.write("tiger\n");
    runner.closeWriteChannel();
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

}
