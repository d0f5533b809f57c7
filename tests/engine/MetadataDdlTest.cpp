// DBMS_METADATA.GET_DDL on the demo schema with one object of every kind added: the script it
// makes is kept as a golden, and running it on an empty file gives the same dictionary.
#include "EngineFixture.h"

#include "engine/DemoSchema.h"

#include <QFile>

namespace {

// The demo schema and the kinds it lacks: an index, a sequence, a trigger, stored units, and
// constraints of every sort.
const char* const Additions[] = {
    "create index emp_job_sal on emp (job, sal desc)",
    "create sequence emp_seq start with 8000 increment by 10",
    "create table project (id number(6) constraint pk_project primary key, code varchar2(8 char) not null,"
    " budget number(9,2) default 0 constraint nn_budget not null, deptno number(2),"
    " constraint uq_project_code unique (code), constraint ck_budget check (budget >= 0),"
    " constraint fk_project_dept foreign key (deptno) references dept (deptno) on delete cascade)",
    "create or replace trigger project_code before insert on project for each row\n"
    "begin\n  :new.code := upper(:new.code);\nend;",
    "create or replace function yearly (p_sal number) return number is\nbegin\n  return p_sal * 12;\nend;",
    "create or replace procedure raise_sal (p_empno number, p_pct number) is\nbegin\n"
    "  update emp set sal = sal * (1 + p_pct / 100) where empno = p_empno;\nend;",
    "create or replace package payroll is\n  function total return number;\nend;",
    "create or replace package body payroll is\n  function total return number is\n    v number;\n  begin\n"
    "    select sum(sal) into v from emp;\n    return v;\n  end;\nend;",
};

// The objects GET_DDL is asked for, in an order that can be run: referenced tables first.
const char* const ObjectOrder =
    "select object_type, object_name from user_objects where object_type <> 'PACKAGE BODY'"
    " and not (object_type = 'INDEX' and object_name in (select index_name from user_indexes where generated = 'Y'))"
    " order by case object_type when 'TABLE' then 1 when 'INDEX' then 2 when 'SEQUENCE' then 3 when 'VIEW' then 4"
    " when 'SYNONYM' then 5 when 'FUNCTION' then 6 when 'PROCEDURE' then 7 when 'PACKAGE' then 8 else 9 end,"
    " case object_name when 'EMP' then 'DEPU' when 'PROJECT' then 'DEPV' else object_name end";

// What the dictionary says of the schema, without the names Oracle generates.
const char* const DictionaryQueries[] = {
    "select object_name, object_type, status from user_objects order by 1, 2",
    "select table_name, column_name, data_type, data_length, data_precision, data_scale, char_length, char_used,"
    " nullable, column_id, data_default from user_tab_columns order by 1, column_id",
    "select table_name, case generated when 'USER NAME' then constraint_name end, constraint_type, search_condition,"
    " r_constraint_name, delete_rule, status from user_constraints order by 1, 2, 3, 4",
    "select c.table_name, case k.generated when 'USER NAME' then c.constraint_name end, c.column_name, c.position"
    " from user_cons_columns c join user_constraints k on k.constraint_name = c.constraint_name order by 1, 2, 3",
    "select index_name, table_name, uniqueness from user_indexes order by 1",
    "select index_name, column_name, column_position, descend from user_ind_columns order by 1, 3",
    "select view_name, text from user_views order by 1",
    "select sequence_name, min_value, increment_by, cycle_flag, cache_size, last_number from user_sequences",
    "select synonym_name, table_owner, table_name from user_synonyms order by 1",
    "select trigger_name, trigger_type, triggering_event, table_name, status, trigger_body from user_triggers",
    // The first line of a unit keeps the name as its author wrote it.
    "select name, type, line, text from user_source where line > 1 order by 1, 2, 3",
};

class TMetadataDdlTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
        for (const char* statement : Additions)
            Execute(statement);
    }

    // Every object's DDL, each ended as SQL*Plus runs it: ";" after SQL, "/" after PL/SQL.
    QStringList SchemaDdl()
    {
        QStringList ddl;
        for (const QString& object : Rows(ObjectOrder)) {
            const QString type = object.section('|', 0, 0);
            const QString text = Value(QStringLiteral("select dbms_metadata.get_ddl('%1', '%2') from dual")
                                           .arg(QString(type).replace(' ', '_'), object.section('|', 1)));
            const bool plsql = type == "TRIGGER" || type == "FUNCTION" || type == "PROCEDURE" || type == "PACKAGE";
            ddl << text + (plsql && type != "TRIGGER" ? "\n/" : ";");
        }
        return ddl;
    }

    QStringList Dictionary()
    {
        QStringList rows;
        for (const char* query : DictionaryQueries)
            rows << Rows(query) << "--";
        return rows;
    }
};

} // namespace

TEST_F(TMetadataDdlTest, DemoSchemaDdlMatchesTheGolden)
{
    const QString script = SchemaDdl().join('\n') + '\n';
    QFile golden(QStringLiteral(TARNWICK_DDL_GOLDEN));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    EXPECT_EQ(script.toStdString(), QString::fromUtf8(golden.readAll()).toStdString());
}

TEST_F(TMetadataDdlTest, RunningTheDdlOnAnEmptyFileRecreatesTheDictionary)
{
    const QStringList ddl = SchemaDdl();
    const QStringList expected = Dictionary();
    Database = std::make_unique<TEngineDatabase>(Folder.filePath("fresh.db"), "scott", 200);
    for (QString statement : ddl) {
        statement.chop(statement.endsWith("\n/") ? 2 : 1);
        // A trigger's DDL is the trigger and its ALTER TRIGGER, a package's its two parts.
        for (const QString& part : statement.split("\n/\n"))
            Execute(part);
    }
    EXPECT_EQ(Dictionary().join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST_F(TMetadataDdlTest, UnknownObjectsAndTypesAreRefused)
{
    struct TCase
    {
        const char* Call;
        int Code;
    };
    const TCase cases[] = {
        {"get_ddl('TABLE', 'NO_SUCH')", 31603},
        {"get_ddl('VIEW', 'EMP')", 31603},
        {"get_ddl('TABLE', 'EMP', 'OTHER')", 31603},
        {"get_ddl('GADGET', 'EMP')", 31600},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorOf(QStringLiteral("select dbms_metadata.%1 from dual").arg(c.Call)).Code, c.Code) << c.Call;
}

TEST_F(TMetadataDdlTest, CompileMakesAnInvalidUnitValidOnceItsTableIsBack)
{
    Execute("create table stock (item number)");
    Execute("create or replace procedure restock is\nbegin\n  update stock set item = item + 1;\nend;");
    Execute("drop table stock");
    EXPECT_EQ(Value("select status from user_objects where object_name = 'RESTOCK'"), "INVALID");
    EXPECT_EQ(ErrorOf("alter procedure scott.restock compile").Code, 24344);
    EXPECT_NE(Value("select count(*) from user_errors where name = 'RESTOCK'"), "0");
    Execute("create table stock (item number)");
    Execute("alter procedure restock compile");
    EXPECT_EQ(Value("select status || count(e.name) from user_objects o left join user_errors e on e.name = o.object_name"
                    " where o.object_name = 'RESTOCK' group by status"), "VALID0");
    EXPECT_EQ(ErrorOf("alter function restock compile").Code, 4043);
}
