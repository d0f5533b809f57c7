// PL/SQL recursion nests as deep as the stack of the thread that runs statements allows, well
// past 1,000 levels, in stored units, local subprograms and from SQL; past the stack it fails
// with ORA-06500 rather than crash.
#include "EngineFixture.h"

#include "oracle/StatementStack.h"

#include <QThread>

#include <memory>

namespace {

// Runs work on a thread with the given stack, by default the one the program's statement
// threads have.
void OnThread(const std::function<void()>& work, std::size_t stackSize = StatementThreadStackSize)
{
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(uint(stackSize));
    thread->start();
    thread->wait();
}

} // namespace

TEST_F(TEngineFixture, PlsqlRecursesAThousandLevelsAndMore)
{
    Execute("create function depth_of (n number) return number is begin if n = 0 then return 0; end if; return 1 + depth_of(n - 1); end;");
    Execute("create procedure count_down (n number, reached out number) is begin"
            " if n = 0 then reached := 0; else count_down(n - 1, reached); reached := reached + 1; end if; end;");
    Binds.insert("N", TEngineValue());
    struct TCase
    {
        QString Sql;
        QString Answer; // :n after a block, or the query's value
    };
    const TCase cases[] = {
        {"select depth_of(1500) from dual", "1500"},
        {"begin :n := depth_of(1500); end;", "1500"},
        {"begin count_down(1500, :n); end;", "1500"},
        {"declare function local_depth (n number) return number is begin if n = 0 then return 0; end if;"
         " return 1 + local_depth(n - 1); end; begin :n := local_depth(1500); end;",
         "1500"},
    };
    QStringList answers;
    QStringList errors;
    OnThread([&] {
        for (const TCase& c : cases) {
            try {
                answers << (c.Sql.startsWith("select") ? Value(c.Sql) : (Execute(c.Sql), Text(Binds.value("N"))));
            } catch (const TEngineError& error) {
                answers << error.Message;
            }
        }
    });
    // Endless recursion meets the stack's bound, and the connection goes on; a stack of 8 MiB
    // reaches it sooner.
    OnThread([&] {
        for (const char* endless : {"select depth_of(-1) from dual", "begin count_down(-1, :n); end;"}) {
            try {
                Execute(endless);
                errors << "no error";
            } catch (const TEngineError& error) {
                errors << error.Message.section(u'\n', 0, 0);
            }
        }
        answers << Value("select depth_of(3) from dual");
    }, std::size_t(8) << 20);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(answers.value(int(i)).toStdString(), cases[i].Answer.toStdString()) << cases[i].Sql.toStdString();
    EXPECT_EQ(answers.value(int(std::size(cases))), "3");
    EXPECT_EQ(errors, QStringList({"ORA-06500: PL/SQL: storage error", "ORA-06500: PL/SQL: storage error"}));
}
