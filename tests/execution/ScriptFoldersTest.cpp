// The spool and script folders, typed paths and their display form.
#include "execution/ScriptFolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ScriptFoldersTest, SpoolAndScriptFoldersFallBackToTheBaseFolder)
{
    QTemporaryDir base;
    QTemporaryDir spoolSetting;
    const QString root = base.path() + "/";
    TScriptFolders folders {root, base.path() + "/missing"};
    EXPECT_EQ(folders.SpoolFolder(), root);
    EXPECT_EQ(folders.ScriptFolder(), root);
    QDir(root).mkdir("Spools");
    QDir(root).mkdir("Scripts");
    EXPECT_EQ(folders.SpoolFolder(), root + "Spools/");
    EXPECT_EQ(folders.ScriptFolder(), root + "Scripts/");
    folders.SpoolDir = spoolSetting.path();
    EXPECT_EQ(folders.SpoolFolder(), spoolSetting.path() + "/");
}

TEST(ScriptFoldersTest, TypedPathsSplitAtTheLastSeparatorOfEitherKind)
{
    const struct { const char* Typed; const char* Folder; const char* File; bool Absolute; } cases[] = {
        {"out", "", "out", false},
        {"sub/inner.sql", "sub/", "inner.sql", false},
        {"sub\\deeper/x.sql", "sub/deeper/", "x.sql", false},
        {"/tmp/dir/", "/tmp/dir/", "", true},
        {"C:\\spool\\a.txt", "C:/spool/", "a.txt", true},
    };
    for (const auto& c : cases) {
        const TTypedPath path = SplitTypedPath(c.Typed);
        EXPECT_EQ(path.Folder.toStdString(), c.Folder) << c.Typed;
        EXPECT_EQ(path.File.toStdString(), c.File) << c.Typed;
        EXPECT_EQ(IsAbsoluteTypedPath(c.Typed), c.Absolute) << c.Typed;
    }
}

TEST(ScriptFoldersTest, NormalizePathUsesOneForwardSlashBetweenParts)
{
    EXPECT_EQ(NormalizePath("/base//Spools/\\out").toStdString(), "/base/Spools/out");
    EXPECT_EQ(NormalizePath("a\\\\b").toStdString(), "a/b");
}

}
