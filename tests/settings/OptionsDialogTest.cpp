#include "settings/FontSettings.h"
#include "settings/Options.h"
#include "settings/ProgramSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramDir.h"
#include "widgets/HelpWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>

namespace {
class OptionsDialogTest : public testing::Test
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

    // Reads the settings back the way the next start does: memory forgotten, file loaded.
    static void ReloadFromFile()
    {
        ProgramSettings = TProgramSettings();
        TfrmOptions store;
    }

    // Clicks a button; a check box is clicked on its box, which is at its left whatever its width.
    static void Click(QWidget* widget)
    {
        if (qobject_cast<QCheckBox*>(widget))
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
        else
            QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Replaces a field's text by typing, as a user selects it all and types over it.
    static void TypeOver(QWidget* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }
    static void TypeOverSpin(QSpinBox* spin, const QString& text)
    {
        TypeOver(spin, text);
        QTest::keyClick(spin, Qt::Key_Tab);
    }

    TTempProgramDir Dir;
    TScriptedDialogsScope Dialogs;
    QTemporaryDir Folders;
};
}

TEST_F(OptionsDialogTest, EveryControlRoundTripsThroughTheSettingsFile)
{
    { TfrmOptions firstStart; } // the file as the first start leaves it
    const QString projects = Folders.filePath("projects");
    const QString spools = Folders.filePath("spools");
    QDir().mkpath(projects);
    QDir().mkpath(spools);
    {
        TfrmOptions options;
        options.show();
        EXPECT_EQ(options.windowTitle(), "Tarnwick Options");
        EXPECT_EQ(options.PageControl1->currentWidget(), options.tsGeneral);
        Click(options.cbxOpenLastProject);
        Click(options.cbxMakeProjectBackupOnSave);
        Dialogs->AnswerFolder(projects);
        Click(options.btnDefaultProjectDir);
        QFont programFont("DejaVu Serif");
        programFont.setPointSize(11);
        programFont.setBold(true);
        programFont.setUnderline(true);
        Dialogs->AnswerFont(programFont, QColor(0x11, 0x22, 0x33));
        Click(options.spbtnChooseFont);
        Click(options.cbxOPopup);
        TypeOverSpin(options.cxspOPopup, "750");

        options.PageControl1->setCurrentWidget(options.tsOracle);
        Click(options.cbxShowOraHome);
        Click(options.cbxRollbackOnExit);
        Click(options.cbxPromptForCommit);
        Click(options.cbxAutoCommit);
        TypeOverSpin(options.cxspPasswdHist, "25");
        Click(options.cbxSavePassword);

        options.PageControl1->setCurrentWidget(options.tsOutput);
        Click(options.cbxShowSQLInScript);
        Click(options.cbxFetchAll);
        TypeOver(options.edMaxFetchRecords, "1234");
        TypeOver(options.edMaxColumnWidth, "77");
        Dialogs->AnswerFolder(spools);
        Click(options.btnSpoolDirList);
        QFont scriptFont("DejaVu Sans Mono");
        scriptFont.setPointSize(13);
        scriptFont.setItalic(true);
        scriptFont.setStrikeOut(true);
        Dialogs->AnswerFont(scriptFont, QColor(0xAA, 0xBB, 0xCC));
        Click(options.spdbtnChooseSFont);
        EXPECT_EQ(options.edSFontName->text(), "DejaVu Sans Mono");
        EXPECT_EQ(options.edSFontSize->text(), "13");

        Click(options.btnOk);
        EXPECT_EQ(options.result(), QDialog::Accepted);
    }
    ReloadFromFile();

    const TProgramSettings& s = ProgramSettings;
    EXPECT_TRUE(s.OpenLastProject);
    EXPECT_FALSE(s.MakeProjectBackupOnSave);
    EXPECT_EQ(s.DefaultProjectDir, projects);
    EXPECT_EQ(s.FontName, "DejaVu Serif");
    EXPECT_EQ(s.FontSize, 11);
    EXPECT_EQ(s.FontStyle, fsBold | fsUnderline);
    EXPECT_EQ(ColorFromSetting(s.FontColor), QColor(0x11, 0x22, 0x33));
    EXPECT_FALSE(s.ShowPopup);
    EXPECT_EQ(s.PopupDelay, 750);
    EXPECT_TRUE(s.ShowOraHome);
    EXPECT_EQ(s.OraHome, "Work station default");
    EXPECT_TRUE(s.AutoCommit);
    EXPECT_TRUE(s.RollbackOnExit);
    EXPECT_TRUE(s.PromptForCommit);
    EXPECT_EQ(s.PasswdHist, 25);
    EXPECT_TRUE(s.SavePassword);
    EXPECT_TRUE(s.ShowSQLInScript);
    EXPECT_FALSE(s.FetchAll);
    EXPECT_EQ(s.MaxFetchRecords, 1234);
    EXPECT_EQ(s.MaxColumnWidth, 77);
    EXPECT_EQ(s.SpoolDir, spools);
    EXPECT_EQ(s.SFontName, "DejaVu Sans Mono");
    EXPECT_EQ(s.SFontSize, 13);
    EXPECT_EQ(s.SFontStyle, fsItalic | fsStrikeOut);
    EXPECT_EQ(ColorFromSetting(s.SFontColor), QColor(0xAA, 0xBB, 0xCC));
}

TEST_F(OptionsDialogTest, CancelChangesNothing)
{
    { TfrmOptions firstStart; }
    const QByteArray before = FileBytes();
    {
        TfrmOptions options;
        options.show();
        Click(options.cbxOpenLastProject);
        Dialogs->AnswerFolder(Folders.path());
        Click(options.btnDefaultProjectDir);
        Dialogs->AnswerFont(QFont("DejaVu Serif", 20), QColor(Qt::red));
        Click(options.spbtnChooseFont);
        Dialogs->AnswerFolder(Folders.path());
        Click(options.btnSpoolDirList);
        TypeOver(options.edMaxColumnWidth, "12");
        Click(options.btnCancel);
        EXPECT_EQ(options.result(), QDialog::Rejected);
    }
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(OptionsDialogTest, OutOfRangeNumbersAreRefusedAtTheControl)
{
    { TfrmOptions firstStart; }
    {
        TfrmOptions options;
        options.show();
        Click(options.cbxFetchAll); // enables Max Fetch Rows
        TypeOver(options.edMaxFetchRecords, "0");
        EXPECT_EQ(options.edMaxFetchRecords->text(), "500");
        TypeOver(options.edMaxFetchRecords, "-5x12");
        EXPECT_EQ(options.edMaxFetchRecords->text(), "512");
        TypeOver(options.edMaxColumnWidth, "99999");
        EXPECT_EQ(options.edMaxColumnWidth->text(), "9999");
        TypeOverSpin(options.cxspOPopup, "99999");
        EXPECT_LE(options.cxspOPopup->value(), 10000);
        TypeOverSpin(options.cxspPasswdHist, "-3");
        EXPECT_GE(options.cxspPasswdHist->value(), 0);
        Click(options.btnOk);
    }
    ReloadFromFile();
    EXPECT_EQ(ProgramSettings.MaxFetchRecords, 512);
    EXPECT_EQ(ProgramSettings.MaxColumnWidth, 9999);
    EXPECT_LE(ProgramSettings.PopupDelay, 10000);
    EXPECT_GE(ProgramSettings.PasswdHist, 0);
}

TEST_F(OptionsDialogTest, CheckBoxesEnableTheirDependentControlsAndKeepTheirValues)
{
    { TfrmOptions firstStart; }
    TfrmOptions options;
    options.show();
    // FetchAll is on at first start, so Max Fetch Rows opens disabled.
    EXPECT_FALSE(options.edMaxFetchRecords->isEnabled());
    Click(options.cbxFetchAll);
    EXPECT_TRUE(options.edMaxFetchRecords->isEnabled());

    Click(options.cbxShowOraHome);
    EXPECT_FALSE(options.cbxOraHome->isEnabled());
    EXPECT_FALSE(options.lblOraHome->isEnabled());
    Click(options.cbxShowOraHome);
    EXPECT_TRUE(options.cbxOraHome->isEnabled());

    Click(options.cbxPromptForCommit);
    Click(options.cbxAutoCommit);
    EXPECT_FALSE(options.cbxRollbackOnExit->isEnabled());
    EXPECT_FALSE(options.cbxPromptForCommit->isEnabled());
    EXPECT_TRUE(options.cbxPromptForCommit->isChecked());
    TypeOver(options.edMaxColumnWidth, "");
    Click(options.btnOk);
    EXPECT_TRUE(ProgramSettings.PromptForCommit);
    EXPECT_EQ(ProgramSettings.MaxColumnWidth, 50); // an empty field keeps the value
}

TEST_F(OptionsDialogTest, OkOnAFileWithoutOraHomeStoresTheListsDefault)
{
    {
        TfrmOptions firstStart;
        ProgramSettings.OraHome = "Work Station default"; // the fallback of a missing key
    }
    {
        TfrmOptions options;
        options.show();
        EXPECT_EQ(options.cbxOraHome->currentText(), "Work station default");
        Click(options.btnOk);
    }
    ReloadFromFile();
    EXPECT_EQ(ProgramSettings.OraHome, "Work station default");
}

// The list offers the installed homes after "Work station default" (here the stand-in client),
// and the one chosen with the keyboard is kept.
TEST_F(OptionsDialogTest, TheDefaultOracleHomeIsChosenAmongTheInstalledHomes)
{
    const QString standinHome = QDir::cleanPath(TARNWICK_STANDIN_DIR);
    {
        TfrmOptions options;
        options.show();
        QComboBox* homes = options.cbxOraHome;
        QStringList items;
        for (int i = 0; i < homes->count(); ++i)
            items << homes->itemText(i);
        EXPECT_EQ(items, QStringList({"Work station default", standinHome}));
        homes->setFocus();
        QTest::keyClick(homes, Qt::Key_Down);
        Click(options.btnOk);
    }
    ReloadFromFile();
    EXPECT_EQ(ProgramSettings.OraHome, standinHome);
}

// Help opened from the dialog while it runs modally shows above it and takes the keyboard.
TEST_F(OptionsDialogTest, HelpOpensAboveTheDialogAndIsActive)
{
    TfrmOptions options;
    QWidget* activeAfterHelp = nullptr;
    TfrmHelp* help = nullptr;
    int scrolledBy = 0;
    QTimer::singleShot(0, &options, [&] {
        QApplication::setActiveWindow(&options);
        Click(options.btnHelp);
        QCoreApplication::processEvents();
        activeAfterHelp = QApplication::activeWindow();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<TfrmHelp*>(window); shown && shown->isVisible())
                help = shown;
        if (help) {
            // A key typed at the help window reaches it, as it would not while the dialog
            // blocked it.
            help->resize(300, 120);
            QCoreApplication::processEvents();
            help->Browser()->setFocus();
            QTest::keyClick(help->windowHandle(), Qt::Key_End);
            scrolledBy = help->Browser()->verticalScrollBar()->value();
        }
        options.reject();
    });
    options.exec();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(activeAfterHelp, help);
    EXPECT_GT(scrolledBy, 0) << "the help window takes keys while the dialog is open";
    EXPECT_TRUE(help->isVisible()) << "the help stays open after the dialog";
    help->close();
}
