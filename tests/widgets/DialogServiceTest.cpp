#include "support/ScriptedDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(ScriptedDialogs, RecordsEachDialogAndReturnsQueuedAnswers)
{
    TScriptedDialogsScope dialogs;
    dialogs->AnswerMessage(TMsgAnswer::YesToAll);
    dialogs->AnswerFile("/tmp/a.opr");
    dialogs->AnswerMessage(TMsgAnswer::No);

    EXPECT_EQ(Dialogs().MessageBox("Save?", TMsgIcon::Confirmation, TMsgButtons::YesNoCancelNoToAllYesToAll),
              TMsgAnswer::YesToAll);
    TFileDialogRequest request;
    request.Caption = "Save Project As";
    request.FileName = "Untitled.opr";
    EXPECT_EQ(Dialogs().SaveFileName(request), "/tmp/a.opr");
    EXPECT_EQ(Dialogs().MessageBox("Line one\rLine two", TMsgIcon::Warning, TMsgButtons::YesNo), TMsgAnswer::No);

    ASSERT_EQ(dialogs->Shown().size(), 3);
    EXPECT_EQ(dialogs->Shown()[0].Icon, TMsgIcon::Confirmation);
    EXPECT_EQ(dialogs->Shown()[0].Buttons, TMsgButtons::YesNoCancelNoToAllYesToAll);
    EXPECT_EQ(dialogs->Shown()[1].File.FileName, "Untitled.opr");
    EXPECT_EQ(dialogs->Messages(), (QStringList{"Save?", "Line one\rLine two"}));
}

TEST(ScriptedDialogs, UnexpectedDialogFailsWithItsText)
{
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedDialogsScope dialogs;
            EXPECT_EQ(Dialogs().MessageBox("Nobody asked for me", TMsgIcon::Error, TMsgButtons::Ok),
                      TMsgAnswer::Cancel);
        },
        "Nobody asked for me");
}

TEST(ScriptedDialogs, AnswerOfTheWrongKindFailsAndUnusedAnswersAreReported)
{
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedDialogsScope dialogs;
            dialogs->AnswerFile("/x");
            Dialogs().MessageBox("Question", TMsgIcon::Confirmation, TMsgButtons::YesNo);
        },
        "Question");
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedDialogsScope dialogs;
            dialogs->AnswerMessage(TMsgAnswer::Yes);
        },
        "not used");
}
