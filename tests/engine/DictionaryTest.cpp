// The data dictionary views over an embedded file, and synonyms.
#include "EngineFixture.h"

#include "engine/catalog/DictionaryViews.h"

TEST_F(TEngineFixture, DictionaryViewsDescribeTablesViewsAndColumns)
{
    Execute("create table orders (id number(9) not null, note varchar2(40) default 'none', placed date)");
    Execute("create view big_orders as select id from orders where id > 100");
    Execute("create index orders_placed on orders (placed)");
    EXPECT_EQ(Rows("select owner, object_name, object_type, status from all_objects order by object_name"),
              QStringList({"SCOTT|BIG_ORDERS|VIEW|VALID", "SCOTT|ORDERS|TABLE|VALID", "SCOTT|ORDERS_PLACED|INDEX|VALID"}));
    EXPECT_EQ(Rows("select object_name from user_objects where object_type = 'TABLE'"), QStringList("ORDERS"));
    EXPECT_EQ(Rows("select owner, table_name from all_tables"), QStringList("SCOTT|ORDERS"));
    EXPECT_EQ(Rows("select view_name, text from all_views"), QStringList("BIG_ORDERS|select id from orders where id > 100"));
    EXPECT_EQ(Rows("select column_name, data_type, data_length, nvl(data_precision, -1), nvl(data_scale, -1), nullable,"
                   " column_id, nvl(data_default, '-') from user_tab_columns where table_name = 'ORDERS' order by column_id"),
              QStringList({"ID|NUMBER|22|9|0|N|1|-", "NOTE|VARCHAR2|40|-1|-1|Y|2|'none'", "PLACED|DATE|7|-1|-1|Y|3|-"}));
    EXPECT_EQ(Value("select count(*) from all_tab_columns where owner = 'SCOTT' and table_name = 'BIG_ORDERS'"), "1");
    EXPECT_EQ(Value("select dummy from sys.dual"), "X");
    EXPECT_EQ(Value("select count(*) from all_objects where created > sysdate - 1 and last_ddl_time = created"), "3");
    Execute("create index orders_note on orders (note desc, id)");
    EXPECT_EQ(Rows("select column_name, column_position, column_length, descend from user_ind_columns"
                   " where index_name = 'ORDERS_NOTE' order by column_position"),
              QStringList({"NOTE|1|40|DESC", "ID|2|22|ASC"}));
    Execute("drop index orders_note");
    Execute("drop index orders_placed");
    EXPECT_EQ(Value("select count(*) from all_objects where created is not null"), "2");
}

// A length in characters is kept with the column: the dictionary gives its bytes in the database
// (AL32UTF8) and national (AL16UTF16) character sets, and a value is measured in characters.
TEST_F(TEngineFixture, CharacterLengthsKeepTheirSemantics)
{
    Execute("create table labels (a varchar2(5 char), b varchar2(5 byte), c char(2 char), d nvarchar2(5), e number(4),"
            " f timestamp(3))");
    EXPECT_EQ(Rows("select column_name, data_type, data_length, char_length, nvl(char_used, '-') from user_tab_columns"
                   " where table_name = 'LABELS' order by column_id"),
              QStringList({"A|VARCHAR2|20|5|C", "B|VARCHAR2|5|5|B", "C|CHAR|8|2|C", "D|NVARCHAR2|10|5|C", "E|NUMBER|22|0|-",
                           "F|TIMESTAMP(3)|11|0|-"}));
    Execute("insert into labels (a, c) values ('\u00e9t\u00e9s', '\u00e9\u00e9')");
    EXPECT_EQ(Value("select length(a) || length(c) from labels"), "42");
    EXPECT_EQ(ErrorOf("insert into labels (a) values ('abcdef')").Code, 12899);
    EXPECT_EQ(ErrorOf("insert into labels (b) values ('\u00e9\u00e9\u00e9')").Code, 12899);
}

TEST_F(TEngineFixture, SynonymsResolveAndAppearInTheDictionary)
{
    Execute("create table orders (id number(9))");
    Execute("insert into orders values (7)");
    Execute("create synonym o for scott.orders");
    Execute("create public synonym everyone_orders for orders");
    Execute("create public synonym orders for orders");
    EXPECT_EQ(Value("select id from o"), "7");
    EXPECT_EQ(Value("select id from everyone_orders"), "7");
    EXPECT_EQ(Rows("select owner, synonym_name, table_owner, table_name from all_synonyms order by 2"),
              QStringList({"PUBLIC|EVERYONE_ORDERS|SCOTT|ORDERS", "SCOTT|O|SCOTT|ORDERS", "PUBLIC|ORDERS|SCOTT|ORDERS"}));
    EXPECT_EQ(Rows("select object_name, object_type from all_objects order by 1, 2"),
              QStringList({"EVERYONE_ORDERS|SYNONYM", "O|SYNONYM", "ORDERS|SYNONYM", "ORDERS|TABLE"}));
    EXPECT_THROW(Execute("create synonym o for orders"), TEngineError);
    EXPECT_THROW(Execute("create synonym orders for orders"), TEngineError);
    Execute("create or replace synonym o for orders");
    Execute("drop synonym o");
    Execute("drop public synonym orders");
    EXPECT_EQ(Value("select id from orders"), "7");
    EXPECT_EQ(Rows("select synonym_name from all_synonyms"), QStringList("EVERYONE_ORDERS"));
    try {
        Execute("drop synonym o");
        ADD_FAILURE() << "dropped a missing synonym";
    } catch (const TEngineError& error) {
        EXPECT_EQ(error.Code, 1434);
    }
}

// The dictionary views are made when a statement first names one, in whatever form it names
// it, also from stored code in a later session and after a rollback undid them.
TEST(DictionaryNamesTest, StatementsNamingAViewAreTold)
{
    const struct
    {
        const char* Sql;
        bool Names;
    } cases[] = {
        {"select * from user_tables", true},
        {"SELECT * FROM SYS.ALL_OBJECTS", true},
        {"select * from \"USER_TAB_COLUMNS\"", true},
        {"select value from nls_session_parameters", true},
        {"select * from database_properties", true},
        {"begin for r in (select * from user_errors) loop null; end loop; end;", true},
        {"select * from dual", false},
        {"select * from my_user_tables", false},
        {"select user_tables_x from t", false},
        {"insert into t (a_b, c) values (1, 'x_y'), (2, '_')", false},
        {"_", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesDictionaryView(QString::fromLatin1(c.Sql)), c.Names) << c.Sql;
}

TEST_F(TEngineFixture, DictionaryViewsAreMadeOnFirstNeedAndAgainAfterARollback)
{
    Execute("create table t (a number)");
    Execute("create procedure count_tables (n out number) is begin select count(*) into n from user_tables; end;");
    Database = std::make_unique<TEngineDatabase>(Folder.filePath("test.db"), "scott", 200);
    Binds.insert("N", TEngineValue());
    Execute("begin count_tables(:n); end;");
    EXPECT_EQ(Text(Binds.value("N")), "1");

    Database = std::make_unique<TEngineDatabase>(Folder.filePath("test.db"), "scott", 200);
    Execute("insert into t values (1)");
    EXPECT_EQ(Value("select count(*) from user_objects"), "2");
    Execute("rollback");
    EXPECT_EQ(Value("select table_name from user_tables"), "T");
    Execute("savepoint s");
    EXPECT_EQ(Value("select count(*) from all_tab_columns where table_name = 'T'"), "1");
    Execute("rollback to s");
    EXPECT_EQ(Value("select count(*) from user_procedures"), "1");
}
