// The Oracle home selector, driven by clicks: the default home preselected, a home that fails
// to load reported (OK closes, a double click stays open), Cancel keeping the name, and the
// selector shown before every logon while ShowOraHome is on. The homes are the stand-in client
// library and a folder whose libclntsh.so is no library at all.
#include "oracle/OciLibrary.h"
#include "oracle/OracleHomes.h"
#include "settings/HomeSelector.h"
#include "settings/ProgramSettings.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HomeSelectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QFile fake(Broken.filePath("libclntsh.so"));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.close();
        TOracleHomeSearch search;
        search.LibraryPath = QString(TARNWICK_STANDIN_DIR) + ":" + Broken.path();
        SetOracleHomeSearch(search);
        ReleaseOciLibrary();
        SavedSettings = ProgramSettings;
    }

    void TearDown() override
    {
        ProgramSettings = SavedSettings;
        ReleaseOciLibrary();
        TOracleHomeSearch standin;
        standin.LibraryPath = QStringLiteral(TARNWICK_STANDIN_DIR);
        SetOracleHomeSearch(standin);
        SetOracleHomeName(QString());
    }

    static QListWidget* List(QDialog& dialog) { return dialog.findChild<QListWidget*>("HomeList"); }

    static void Click(QDialog& dialog, int row, bool doubleClick = false)
    {
        QListWidget* list = List(dialog);
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (doubleClick)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    static void Press(QDialog& dialog, const char* button)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    }

    const QString StandinHome = QDir::cleanPath(TARNWICK_STANDIN_DIR);
    QTemporaryDir Broken;
    TProgramSettings SavedSettings;
    TScriptedDialogsScope Dialogs;
};

TEST_F(HomeSelectorTest, AnEmptyNamePreselectsTheDefaultHomeAndOkKeepsItLoaded)
{
    SetOracleHomeName(QString());
    TfrmOraHomeSelector selector;
    EXPECT_EQ(selector.windowTitle(), "Oracle Home Selector");
    ASSERT_EQ(List(selector)->count(), 2);
    EXPECT_EQ(List(selector)->item(0)->text(), StandinHome);
    EXPECT_EQ(List(selector)->currentRow(), 0);
    EXPECT_TRUE(OciLibraryLoaded());
    selector.show();
    Press(selector, "btnOk");
    EXPECT_EQ(selector.result(), QDialog::Accepted);
    EXPECT_EQ(OracleHomeName(), StandinHome);
    EXPECT_TRUE(OciLibraryLoaded());
}

TEST_F(HomeSelectorTest, AHomeThatFailsToLoadIsReportedAndOkStillCloses)
{
    SetOracleHomeName("Work Station default");
    TfrmOraHomeSelector selector;
    EXPECT_EQ(List(selector)->currentRow(), -1);
    selector.show();
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Click(selector, 1);
    Press(selector, "btnOk");
    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_TRUE(Dialogs->Messages().first().startsWith("Initialization error: cannot load the Oracle client library"));
    EXPECT_EQ(selector.result(), QDialog::Accepted);
    EXPECT_EQ(OracleHomeName(), QDir::cleanPath(Broken.path()));
    EXPECT_FALSE(OciLibraryLoaded());
}

TEST_F(HomeSelectorTest, ADoubleClickOnABrokenHomeStaysOpenAndOnAGoodOneCloses)
{
    SetOracleHomeName(StandinHome);
    TfrmOraHomeSelector selector;
    EXPECT_EQ(List(selector)->currentRow(), 0);
    selector.show();
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Click(selector, 1, true);
    EXPECT_TRUE(selector.isVisible());
    EXPECT_EQ(Dialogs->Messages().size(), 1);
    Click(selector, 0, true);
    EXPECT_FALSE(selector.isVisible());
    EXPECT_EQ(selector.result(), QDialog::Accepted);
    EXPECT_EQ(OracleHomeName(), StandinHome);
    EXPECT_TRUE(OciLibraryLoaded());
}

TEST_F(HomeSelectorTest, CancelKeepsTheHomeNameAndTheLoadedLibrary)
{
    SetOracleHomeName(StandinHome);
    TfrmOraHomeSelector selector;
    selector.show();
    Click(selector, 1);
    Press(selector, "btnCancel");
    EXPECT_EQ(selector.result(), QDialog::Rejected);
    EXPECT_EQ(OracleHomeName(), StandinHome);
    EXPECT_TRUE(OciLibraryLoaded());
}

TEST_F(HomeSelectorTest, EveryLogonResetsTheNameAndShowsTheSelectorWhileAsked)
{
    ProgramSettings.OraHome = StandinHome;
    ProgramSettings.ShowOraHome = true;
    for (int logon = 0; logon < 2; ++logon) {
        SetOracleHomeName(Broken.path());
        Dialogs->AnswerForm([](QDialog& dialog) {
            EXPECT_EQ(List(dialog)->currentRow(), 0);
            return int(QDialog::Rejected);
        });
        SelectOracleHomeForLogon(false);
        EXPECT_EQ(OracleHomeName(), StandinHome);
    }
    EXPECT_EQ(Dialogs->Shown().size(), 2);

    // Without a client, or without ShowOraHome, no selector appears.
    SelectOracleHomeForLogon(true);
    ProgramSettings.ShowOraHome = false;
    SelectOracleHomeForLogon(false);
    EXPECT_EQ(Dialogs->Shown().size(), 2);
}

} // namespace
