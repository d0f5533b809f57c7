// Where the program keeps its data: beside a build or portable copy, in the user's data folder
// once installed.
#include "settings/ProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

class ProgramDirTest : public testing::Test
{
protected:
    QString Path(const QString& relative) const { return Root.path() + "/" + relative; }

    void Touch(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir Root;
};

}

TEST_F(ProgramDirTest, AWritableFolderOfAProgramNotInstalledKeepsTheData)
{
    QDir().mkpath(Path("build/bin"));
    EXPECT_EQ(ChooseProgramDir(Path("build/bin"), Path("home/.local/share/Tarnwick")), Path("build/bin/"));
    EXPECT_FALSE(QFileInfo::exists(Path("home/.local/share/Tarnwick")));
}

// Even where the user may write to bin (root, a prefix in the home folder), an installed program
// never puts its data beside the executables.
TEST_F(ProgramDirTest, AnInstalledProgramUsesTheUsersDataFolderAndCreatesIt)
{
    Touch("usr/share/applications/org.tarnwick.Tarnwick.desktop");
    QDir().mkpath(Path("usr/bin"));
    EXPECT_EQ(ChooseProgramDir(Path("usr/bin"), Path("home/.local/share/Tarnwick")), Path("home/.local/share/Tarnwick/"));
    for (const char* folder : {"Spools", "Projects", "Scripts", "Databases"})
        EXPECT_TRUE(QFileInfo(Path("home/.local/share/Tarnwick/") + folder).isDir()) << folder;
    EXPECT_EQ(QDir(Path("usr/bin")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(ProgramDirTest, AFolderTheUserMayNotWriteToUsesTheUsersDataFolder)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write to any folder";
    QDir().mkpath(Path("portable"));
    QFile::setPermissions(Path("portable"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(ChooseProgramDir(Path("portable"), Path("data")), Path("data/"));
    QFile::setPermissions(Path("portable"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
