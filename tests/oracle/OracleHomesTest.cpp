// The installed Oracle homes found in a fixture tree of folders, and the library loading that
// follows the selected home name.
#include "oracle/OciLibrary.h"
#include "oracle/OracleClient.h"
#include "oracle/OracleError.h"
#include "oracle/OracleHomes.h"
#include "oracle/OracleSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

QStringList Names(const QList<TOracleHome>& homes)
{
    QStringList names;
    for (const TOracleHome& home : homes)
        names << home.Name + " -> " + QFileInfo(home.LibraryPath).fileName();
    return names;
}

TEST(OracleHomesTest, HomesComeFromOracleHomeOratabClientFoldersAndTheLibraryPath)
{
    QTemporaryDir root;
    const QString r = root.path();
    Touch(r + "/db19/lib/libclntsh.so");
    Touch(r + "/db21/lib/libclntsh.so.21.1");
    Touch(r + "/db21/lib/libclntsh.so.9.2");
    Touch(r + "/nolib/lib/readme.txt");
    Touch(r + "/opt/instantclient_19_8/libclntsh.so.19.1");
    Touch(r + "/opt/instantclient_21_3/libclntsh.so");
    Touch(r + "/other/libclntsh.so");
    QFile oratab(r + "/oratab");
    ASSERT_TRUE(oratab.open(QIODevice::WriteOnly));
    // Two databases of one home count once; a folder without the library counts not at all.
    oratab.write(QString("# comment\nORCL:%1/db21:N\nTEST:%1/db21:Y\nOLD:%1/nolib:N\n\nDUP:%1/db19:N\n").arg(r).toUtf8());
    oratab.close();

    TOracleHomeSearch search;
    search.OracleHome = r + "/db19";
    search.OratabFile = r + "/oratab";
    search.ClientPatterns = {r + "/opt/instantclient_*"};
    search.LibraryPath = r + "/nowhere:" + r + "/other:" + r + "/opt/instantclient_21_3";

    EXPECT_EQ(Names(FindOracleHomes(search)),
              QStringList({r + "/db19 -> libclntsh.so", r + "/db21 -> libclntsh.so.21.1",
                           r + "/opt/instantclient_19_8 -> libclntsh.so.19.1",
                           r + "/opt/instantclient_21_3 -> libclntsh.so", r + "/other -> libclntsh.so"}));
}

class OciLibraryTest : public testing::Test
{
protected:
    void TearDown() override
    {
        ReleaseOciLibrary();
        TOracleHomeSearch standin;
        standin.LibraryPath = QStringLiteral(TARNWICK_STANDIN_DIR);
        SetOracleHomeSearch(standin);
        SetOracleHomeName(QString());
    }

    void UseHomes(const QStringList& folders)
    {
        ReleaseOciLibrary();
        TOracleHomeSearch search;
        search.LibraryPath = folders.join(':');
        SetOracleHomeSearch(search);
    }

    QString ErrorOfLogon()
    {
        TOracleSession session;
        try {
            session.LogOn("SCOTT", "tiger", "//localhost/anything");
        } catch (const TOracleError& error) {
            return error.Message();
        }
        return QString();
    }
};

TEST_F(OciLibraryTest, WithoutAClientTheCheckFailsAndALogonSaysWhy)
{
    UseHomes({});
    EXPECT_FALSE(TOracleClient::LoadLibrary());
    EXPECT_FALSE(TOracleClient::Loaded());
    EXPECT_TRUE(ErrorOfLogon().startsWith("Initialization error: no Oracle client library")) << ErrorOfLogon().toStdString();
}

TEST_F(OciLibraryTest, TheSelectedHomeIsLoadedAndAnEmptyNameTakesTheDefaultHome)
{
    QTemporaryDir broken;
    Touch(broken.filePath("libclntsh.so"));
    UseHomes({broken.path(), TARNWICK_STANDIN_DIR});

    SetOracleHomeName(QString());
    EXPECT_FALSE(TOracleClient::LoadLibrary());
    EXPECT_EQ(OracleHomeName(), QFileInfo(broken.path()).absoluteFilePath());
    EXPECT_TRUE(ErrorOfLogon().startsWith("Initialization error: cannot load the Oracle client library"));

    ReleaseOciLibrary();
    SetOracleHomeName(QDir::cleanPath(TARNWICK_STANDIN_DIR));
    EXPECT_TRUE(TOracleClient::LoadLibrary());
    EXPECT_EQ(OciLibrary()->Path, QDir::cleanPath(TARNWICK_STANDIN_DIR) + "/libclntsh.so");

    // A name of no installed home leaves the choice to the default home, here the broken one.
    ReleaseOciLibrary();
    SetOracleHomeName("Work Station default");
    EXPECT_FALSE(TOracleClient::LoadLibrary());
    EXPECT_EQ(OracleHomeName(), "Work Station default");
}

} // namespace
