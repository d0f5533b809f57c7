#include "settings/Options.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsScramble.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
class OptionsTest : public testing::Test
{
protected:
    void SetUp() override { ProgramSettings = TProgramSettings(); }
    void TearDown() override { ProgramSettings = TProgramSettings(); }

    QByteArray FileBytes() const
    {
        QFile file(Dir.FilePath("Tarnwick.ini"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QList<QByteArray> UnscrambledLines() const
    {
        QList<QByteArray> lines;
        for (const QByteArray& line : SplitSettingsLines(FileBytes())) {
            EXPECT_TRUE(line.startsWith("Crypted")) << line.toStdString();
            lines.append(UnCryptString(line));
        }
        return lines;
    }

    void WriteScrambled(const QList<QByteArray>& plainLines)
    {
        QList<QByteArray> scrambled;
        for (const QByteArray& line : plainLines)
            scrambled.append(CryptString(line));
        WriteRaw(JoinSettingsLines(scrambled));
    }

    void WriteRaw(const QByteArray& bytes)
    {
        QFile file(Dir.FilePath("Tarnwick.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static void LoadAndSave() { TfrmOptions options; }

    TTempProgramDir Dir;
    TScriptedDialogsScope Dialogs;
};
}

TEST_F(OptionsTest, FirstSaveWritesEveryKeyInOrderScrambled)
{
    ProgramSettings.SpoolDir = Dir.Path() + "Spools";
    LoadAndSave();

    const QList<QByteArray> lines = UnscrambledLines();
    const QList<QByteArray> expectedKeys = {
        "ShowOraHome", "OraHome", "AutoCommit", "RollbackOnExit", "PromptForCommit", "SavePassword",
        "MaxFetchRecords", "MaxColumnWidth", "FetchAll", "SpoolDir", "ShowSQLInScript", "OpenLastProject",
        "DefaultProjectDir", "MakeProjectBackupOnSave", "ShowPopup", "PopupDelay", "LastProject", "FontName",
        "FontSize", "FontCharset", "FontColor", "FontStyle1", "FontStyle2", "FontStyle3", "FontStyle4",
        "SFontName", "SFontSize", "SFontCharset", "SFontColor", "SFontStyle1", "SFontStyle2", "SFontStyle3",
        "SFontStyle4", "Panel2Width", "SessionTreeHeight", "GridHeight", "WindowHeight", "WindowWidth",
        "WindowLeft", "WindowTop", "WindowMaximized", "PasswdHist",
        "ShowNoClientWarning", "HistoryDays", "HistoryRows"};
    ASSERT_EQ(lines.size(), expectedKeys.size() + 1);
    EXPECT_EQ(lines[0], "[Options]");
    for (qsizetype i = 0; i < expectedKeys.size(); ++i)
        EXPECT_EQ(lines[i + 1].left(lines[i + 1].indexOf('=')), expectedKeys[i]);
    EXPECT_TRUE(lines.contains("FetchAll=1"));
    EXPECT_TRUE(lines.contains("MakeProjectBackupOnSave=1"));
    EXPECT_TRUE(lines.contains("OraHome="));
    EXPECT_TRUE(lines.contains("SpoolDir=" + (Dir.Path() + "Spools").toUtf8()));
    EXPECT_TRUE(lines.contains("FontStyle1="));
}

TEST_F(OptionsTest, MissingOrMalformedKeysTakeTheirFallbacks)
{
    WriteScrambled({"[Options]", "MaxFetchRecords=abc", "FontStyle2=fsitalic", "FontStyle1=fsBold",
                    "Panel2Width=333", "ShowPopup=0", "", "Crypted"});
    ProgramSettings.FontStyle = fsItalic;
    LoadAndSave();

    EXPECT_FALSE(ProgramSettings.FetchAll);
    EXPECT_FALSE(ProgramSettings.MakeProjectBackupOnSave);
    EXPECT_EQ(ProgramSettings.OraHome, "Work Station default");
    EXPECT_EQ(ProgramSettings.MaxFetchRecords, 500);
    EXPECT_EQ(ProgramSettings.FontStyle, fsBold);
    EXPECT_EQ(ProgramSettings.Panel2Width, 333);
    EXPECT_FALSE(ProgramSettings.ShowPopup);
    EXPECT_TRUE(ProgramSettings.WindowMaximized);
    EXPECT_EQ(ProgramSettings.SpoolDir, "");
}

// Every construction re-reads the file: a value changed in memory without a save is replaced.
TEST_F(OptionsTest, TheFileIsTheAuthority)
{
    ProgramSettings.LastProject = "/p/a.opr";
    LoadAndSave();
    ProgramSettings.LastProject.clear();
    {
        TfrmOptions options;
        EXPECT_EQ(ProgramSettings.LastProject, "/p/a.opr");
        ProgramSettings.MaxFetchRecords = 77;
    }
    ProgramSettings = TProgramSettings();
    LoadAndSave();
    EXPECT_EQ(ProgramSettings.MaxFetchRecords, 77);
    EXPECT_EQ(ProgramSettings.LastProject, "/p/a.opr");
}

// Non-ASCII bytes can scramble into CR, LF and NUL; such values must come back unchanged.
TEST_F(OptionsTest, ValuesWhoseScrambledBytesAreLineBreaksRoundTrip)
{
    QString awkward;
    for (char16_t c : {u'\u00AA', u'\u00AD', u'\u00A7', u'\u04DE', u'\u04D9', u'\u04D3', u'\u6AAA', u'\u00D3'})
        awkward += QChar(c);
    for (int shift = 0; shift < 2; ++shift) {
        const QString expected = QString(shift, 'x') + awkward + "/q.opr";
        {
            TfrmOptions options;
            ProgramSettings.LastProject = expected;
        }
        ProgramSettings.LastProject.clear();
        LoadAndSave();
        EXPECT_EQ(ProgramSettings.LastProject, expected);
    }
}

TEST_F(OptionsTest, FontColoursAndCharsetsAreKeptAndCharsetsClampedOnWrite)
{
    ProgramSettings.FontColor = 0x00336699;
    ProgramSettings.SFontCharset = 300;
    ProgramSettings.FontCharset = 204;
    ProgramSettings.SFontStyle = fsUnderline | fsStrikeOut;
    LoadAndSave();
    EXPECT_TRUE(UnscrambledLines().contains("SFontCharset=255"));
    ProgramSettings = TProgramSettings();
    LoadAndSave();
    EXPECT_EQ(ProgramSettings.FontColor, 0x00336699);
    EXPECT_EQ(ProgramSettings.FontCharset, 204);
    EXPECT_EQ(ProgramSettings.SFontCharset, 255);
    EXPECT_EQ(ProgramSettings.SFontStyle, fsUnderline | fsStrikeOut);
}

// A hand-edited plain file is unreadable as scrambled text: every key takes its fallback and the
// next save appends a fresh section, scrambling the whole file.
TEST_F(OptionsTest, HandEditedPlainFileFallsBackAndGetsAFreshSection)
{
    WriteRaw("[Options]\r\nMaxFetchRecords=42\r\nFetchAll=1\r\n");
    LoadAndSave();

    EXPECT_EQ(ProgramSettings.MaxFetchRecords, 500);
    EXPECT_FALSE(ProgramSettings.FetchAll);
    const QList<QByteArray> lines = UnscrambledLines();
    const qsizetype section = lines.indexOf("[Options]");
    ASSERT_GT(section, 0) << "the fresh section follows the unreadable lines";
    EXPECT_EQ(lines.size() - section, 46);
}

// A kill at any moment must not leave the settings readable as plain text and so lost: the file
// is only ever unscrambled in memory.
TEST_F(OptionsTest, TheFileStaysScrambledWhileTheSettingsAreLoaded)
{
    WriteScrambled({"[Options]", "MaxFetchRecords=42"});
    const QByteArray atRest = FileBytes();
    {
        TfrmOptions options;
        EXPECT_EQ(ProgramSettings.MaxFetchRecords, 42);
        EXPECT_EQ(FileBytes(), atRest);
        ProgramSettings.MaxFetchRecords = 43;
    }
    for (const QByteArray& line : SplitSettingsLines(FileBytes()))
        EXPECT_TRUE(line.startsWith("Crypted")) << line.toStdString();
    EXPECT_TRUE(UnscrambledLines().contains("MaxFetchRecords=43"));
}

TEST_F(OptionsTest, AFileThatCannotBeReadIsToldOnceAndLeftAlone)
{
    ASSERT_TRUE(QDir(Dir.Path()).mkdir("Tarnwick.ini"));
    ProgramSettings.MaxFetchRecords = 64;
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    LoadAndSave();
    LoadAndSave();

    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_TRUE(Dialogs->Messages()[0].contains(Dir.FilePath("Tarnwick.ini"))) << Dialogs->Messages()[0].toStdString();
    EXPECT_EQ(ProgramSettings.MaxFetchRecords, 64);
    EXPECT_TRUE(QFileInfo(Dir.FilePath("Tarnwick.ini")).isDir());
    EXPECT_TRUE(QDir(Dir.FilePath("Tarnwick.ini")).isEmpty());
}
