// A view created with FORCE over a table that is not there yet is kept invalid, and becomes valid
// once the table is there: on its next use, or by ALTER VIEW ... COMPILE, as Oracle revalidates it.
#include "EngineFixture.h"

namespace {

class TForceViewTest : public TEngineFixture
{
protected:
    QString Status(const char* view)
    {
        return Value(QStringLiteral("select status from user_objects where object_name = '%1'").arg(QLatin1StringView(view)));
    }
};

} // namespace

TEST_F(TForceViewTest, InvalidViewBecomesValidOnItsNextUse)
{
    EXPECT_EQ(ErrorOf("create force view late_v (who, pay) as select ename, sal * 2 from late where sal > 1 with read only").Code, 24344);
    EXPECT_EQ(Status("LATE_V"), "INVALID");
    // Still missing: the view has errors.
    EXPECT_EQ(ErrorOf("select * from late_v").Message.toStdString(), "ORA-04063: view \"SCOTT.LATE_V\" has errors");

    Execute("create table late (ename varchar2(10), sal number)");
    Execute("insert into late values ('ANN', 10)");
    Execute("insert into late values ('BOB', 1)");
    // The column list and WITH READ ONLY survive the wait.
    EXPECT_EQ(Rows("select who, pay from late_v"), QStringList({"ANN|20"}));
    EXPECT_EQ(Status("LATE_V"), "VALID");
    EXPECT_EQ(ErrorOf("delete from late_v").Message.toStdString(), "ORA-42399: cannot perform a DML operation on a read-only view");
    // Used from PL/SQL too.
    Execute("begin for r in (select who from late_v) loop :who := r.who; end loop; end;");
    EXPECT_EQ(Text(Binds.value("WHO")), "ANN");
}

TEST_F(TForceViewTest, AlterViewCompileRevalidatesOrKeepsTheErrors)
{
    EXPECT_EQ(ErrorOf("create force view wait_v as select n from waiting").Code, 24344);
    EXPECT_EQ(ErrorOf("alter view wait_v compile").Code, 24344);
    EXPECT_EQ(Status("WAIT_V"), "INVALID");

    Execute("create table waiting (n number)");
    EXPECT_EQ(Status("WAIT_V"), "INVALID"); // until it is used or compiled
    Execute("alter view wait_v compile");
    EXPECT_EQ(Status("WAIT_V"), "VALID");
    Execute("alter view scott.wait_v compile"); // a valid view compiles as it is
    EXPECT_EQ(Rows("select count(*) from wait_v"), QStringList({"0"}));

    EXPECT_EQ(ErrorOf("alter view no_such_v compile").Code, 942);
    EXPECT_EQ(ErrorOf("alter view wait_v rebuild").Code, 922);
    // A view reading itself never compiles, and its use does not loop.
    EXPECT_EQ(ErrorOf("create force view self_v as select * from self_v").Code, 24344);
    EXPECT_EQ(ErrorOf("select * from self_v").Code, 4063);
}
