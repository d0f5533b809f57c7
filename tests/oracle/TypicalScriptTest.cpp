// A script of the statements Oracle users run every day, through the script component on the
// demo database: it must run to its end without an error.
#include "EmbeddedFixture.h"

#include "oracle/OracleScript.h"

namespace {

const char* const TypicalScript = R"(create table project (id number primary key, name varchar2(30) not null,
  budget number(10,2), parent_id number references project (id));
comment on table project is 'Projects and their sub-projects';
create sequence project_seq start with 1 increment by 1 nocache;
insert into project values (project_seq.nextval, 'Platform', 100000, null);
insert into project values (project_seq.nextval, 'Engine', 40000, 1);
insert into project values (project_seq.nextval, 'Dictionary', 15000, 2);
insert into project values (project_seq.nextval, 'Editor', 30000, 1);
commit;
create or replace procedure raise_budget (p_id in number, p_percent in number, p_new out number) is
begin
  update project set budget = budget * (1 + p_percent / 100) where id = p_id;
  if sql%rowcount = 0 then
    raise_application_error(-20001, 'No project ' || p_id);
  end if;
  select budget into p_new from project where id = p_id;
end raise_budget;
/
declare
  v_new number;
begin
  raise_budget(2, 10, v_new);
  dbms_output.put_line('Engine budget now ' || v_new);
  raise_budget(99, 10, v_new);
exception
  when others then
    dbms_output.put_line('Handled: ' || sqlerrm);
end;
/
select lpad(' ', 2 * (level - 1)) || name as tree, budget
  from project
 start with parent_id is null
connect by prior id = parent_id;
select * from (select name, budget from project order by budget desc) where rownum <= 2;
select name from project minus select name from project where parent_id is null;
select level as n from dual connect by level <= 3;
truncate table plan_table;
explain plan set statement_id = 'demo' for
  select p.name, c.name from project p, project c where c.parent_id = p.id order by 1;
select lpad(' ', 2 * (level - 1)) || operation || ' ' || options || ' ' || object_name "Plan", cost, cardinality
  from plan_table
 start with id = 0 and statement_id = 'demo'
connect by prior id = parent_id and statement_id = 'demo';
select project_seq.currval from dual;
drop procedure raise_budget;
drop sequence project_seq;
drop table project;
)";

} // namespace

TEST_F(TEmbeddedFixture, TypicalOracleScriptRunsToItsEnd)
{
    Session->EnableServerOutput(20000);
    TOracleScript script;
    script.SetSession(Session.get());
    script.OutputOptions = {TOracleScript::ooData, TOracleScript::ooFeedback, TOracleScript::ooError};
    script.ExitOnError = true;
    script.ServerOutput = true;
    script.SetLines(QString::fromLatin1(TypicalScript).split(u'\n'));
    script.Execute();
    const QString output = script.Output.join(u'\n');
    EXPECT_FALSE(script.StoppedOnError()) << output.toStdString();
    EXPECT_TRUE(script.ErrorText().isEmpty()) << script.ErrorText().toStdString();
    for (const char* expected : {"Engine budget now 44000", "Handled: ORA-20001: No project 99", "  Engine", "    Dictionary",
                                 "SELECT STATEMENT", "NESTED LOOPS", "SORT ORDER BY",
                                 "CURRVAL"})
        EXPECT_TRUE(output.contains(QLatin1String(expected))) << expected << "\n" << output.toStdString();
    EXPECT_EQ(Scalar(*Session, "select count(*) from user_objects where object_name in ('PROJECT', 'RAISE_BUDGET', 'PROJECT_SEQ')"), "0");
}
