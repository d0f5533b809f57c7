#include "about/About.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

TEST(AboutTest, VersionJoinsMajorAndMinorWithADotAndAppendsTheRelease)
{
    struct TCase { int Major, Minor, Release; const char* Text; };
    for (const TCase& c : {TCase{0, 1, 0, "0.10"}, TCase{1, 2, 3, "1.23"}, TCase{2, 10, 15, "2.1015"}})
        EXPECT_EQ(ProgramVersionText(c.Major, c.Minor, c.Release), c.Text);
}

// The window a user opens from Help > About: name, the project's version, the link, and OK
// closes it.
TEST(AboutTest, WindowShowsNameVersionAndLinkAndClosesWithOk)
{
    const QStringList parts = QString(TARNWICK_PROJECT_VERSION).split('.');
    ASSERT_EQ(parts.size(), 3);
    const QString expectedVersion = parts[0] + "." + parts[1] + parts[2];

    TScriptedDialogsScope dialogs;
    int result = -1;
    dialogs->AnswerForm([&](QDialog& dialog) {
        auto& about = static_cast<TfrmAbout&>(dialog);
        dialog.show();
        EXPECT_TRUE(about.isModal());
        EXPECT_EQ(about.lblProgramName->text(), "Tarnwick");
        EXPECT_EQ(about.lblVersion->text(), "Version " + expectedVersion);
        EXPECT_TRUE(about.lblWebLink->openExternalLinks());
        EXPECT_TRUE(about.lblWebLink->text().contains("href=\"" + ProgramHomePage() + "\""));
        EXPECT_TRUE(ProgramHomePage().startsWith("https://"));
        QTest::mouseClick(about.btnOk, Qt::LeftButton);
        EXPECT_FALSE(about.isVisible());
        return about.result();
    });
    TfrmAbout about;
    result = Dialogs().Execute(about);
    EXPECT_EQ(result, QDialog::Accepted);
}

// The window is only as large as its contents, yet wide enough for its whole title beside the
// title bar's buttons.
TEST(AboutTest, TheWindowIsWideEnoughForItsTitle)
{
    TfrmAbout about;
    about.show();
    const int title = about.fontMetrics().horizontalAdvance(about.windowTitle());
    EXPECT_GE(about.width(), title + 150);
}
