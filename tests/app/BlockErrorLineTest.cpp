// An error that leaves a block unhandled reaches the window's message with the block's line at
// the end of its stack, as the script runner prints it.
#include "app/RunFixture.h"

namespace {

using BlockErrorLineTest = TRunTest;

TEST_F(BlockErrorLineTest, F5ShowsTheBlocksLineUnderAnUnhandledError)
{
    Start();
    Type("begin\n"
         "  null;\n"
         "  raise_application_error(-20001, 'too low');\n"
         "end;\n");
    PutCaret(1);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_EQ(Dialogs->Messages().size(), 1) << S(Dialogs->Messages().join("|"));
    const QString message = Dialogs->Messages().front();
    EXPECT_TRUE(message.contains("ORA-20001: too low\nORA-06512: at line 3")) << S(message);
}

} // namespace
