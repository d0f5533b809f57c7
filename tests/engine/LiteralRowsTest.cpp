// INSERTs of literal VALUES rows, which the engine binds row by row to one prepared statement:
// the values stored, the statement's atomicity and its keys are those of the statement as SQL.
#include "EngineFixture.h"

#include <QMap>

namespace {

class TLiteralRowsTest : public TEngineFixture
{
};

} // namespace

TEST_F(TLiteralRowsTest, RowsStoreWhatTheLiteralsGiveInSql)
{
    Execute("create table bound (id number(4), n number, t varchar2(30), f number(30,3), c char(3))");
    Execute("create table parsed (id number(4), n number, t varchar2(30), f number(30,3), c char(3))");
    const char* const numbers[] = {"1.01", "-0.5", "123456789.123456", "1e5", "2.5E-3", ".5", "7.", "0.1", "-12345678901234",
                                   "99999999999999999999", "0.3", "+42", "-0", "1.10"};
    QStringList rows;
    int id = 0;
    for (const char* n : numbers) {
        ++id;
        rows << QStringLiteral("(%1, %2, 'it''s %1', %2, 'x')").arg(id).arg(QLatin1String(n));
        Execute(QStringLiteral("insert into parsed select %1, %2, 'it''s %1', %2, 'x' from dual").arg(id).arg(QLatin1String(n)));
    }
    rows << QStringLiteral("(%1, null, '', null, '')").arg(++id);
    Execute(QStringLiteral("insert into parsed select %1, null, '', null, '' from dual").arg(id));
    const auto cursor = Execute("insert into bound (id, n, t, f, c) values " + rows.join(", "));
    EXPECT_EQ(cursor->RowsProcessed(), id);
    const QString columns = "id, n, typeof(n), t, f, typeof(f), c || '|', typeof(c)";
    EXPECT_EQ(Rows("select " + columns + " from bound order by id"), Rows("select " + columns + " from parsed order by id"));
    EXPECT_EQ(Value("select count(*) from bound b join parsed p on p.id = b.id where p.n = b.n"), QString::number(id - 1));
}

TEST_F(TLiteralRowsTest, AFailingRowUndoesTheWholeStatementOnly)
{
    Execute("create table sized (id number(3) primary key, v varchar2(3))");
    Execute("insert into sized values (1, 'a')");
    const struct
    {
        const char* Sql;
        int Code;
    } failing[] = {
        {"insert into sized values (2, 'b'), (3, 'toolong'), (4, 'd')", 12899},
        {"insert into sized values (2, 'b'), (1, 'dup')", 1},
        {"insert into sized values (2, 'b'), (1000, 'c')", 1438},
        {"insert into sized values (2, 'b'), (null, 'c')", 1400},
        {"insert into sized values (2, 'b'), (3, 'c'", 907},
    };
    for (const auto& c : failing) {
        EXPECT_EQ(ErrorOf(c.Sql).Code, c.Code) << c.Sql;
        EXPECT_EQ(Rows("select id, v from sized order by id"), QStringList({"1|a"})) << c.Sql;
    }
    // Rows beyond the first chunks: a failing row undoes the chunks before it.
    QStringList many;
    for (int id = 2; id < 200; ++id)
        many << QStringLiteral("(%1, '%2')").arg(id).arg(id == 180 ? QStringLiteral("long") : QStringLiteral("ok"));
    EXPECT_EQ(ErrorOf("insert into sized values " + many.join(u',')).Code, 12899);
    EXPECT_EQ(Value("select count(*) from sized"), "1");
    many[180 - 2] = QStringLiteral("(180, 'ok')");
    EXPECT_EQ(Execute("insert into sized values " + many.join(u','))->RowsProcessed(), 198);
    Execute("delete from sized where id > 1");
    // The same text up to the rows with another number of values per row.
    EXPECT_EQ(ErrorOf("insert into sized values (2)").Code, 947);
    EXPECT_EQ(ErrorOf("insert into sized values (2, 'b', 'c')").Code, 913);
    const auto cursor = Execute("insert into sized values (2, 'b'), (3, 'c')");
    EXPECT_EQ(cursor->RowsProcessed(), 2);
    EXPECT_EQ(Value("select rowid from sized where id = 3"), cursor->RowId());
    Execute("rollback");
    EXPECT_EQ(Value("select count(*) from sized"), "0");
}

// Foreign keys are checked when the statement ends: a row may name a parent that a later row of
// the same statement writes, and a missing parent undoes the whole statement.
TEST_F(TLiteralRowsTest, ForeignKeysAreCheckedWhenTheStatementEnds)
{
    Execute("create table staff (id number(3) primary key, boss number(3) references staff (id))");
    Execute("create table teams (id number(3) primary key)");
    Execute("create table members (team number(3) references teams (id), name varchar2(10))");
    Execute("insert into staff values (1, null), (2, 1)");
    EXPECT_EQ(ErrorOf("insert into staff values (3, 1), (4, 5)").Code, 2291);
    EXPECT_EQ(ErrorOf("insert into staff select 3, 1 from dual union all select 4, 5 from dual").Code, 2291);
    EXPECT_EQ(ErrorOf("insert into staff values (3, 4)").Code, 2291);
    EXPECT_EQ(Rows("select id, boss from staff order by id"), QStringList({"1|<null>", "2|1"}));
    // Self-references loaded in one statement, the child before its parent.
    EXPECT_EQ(Execute("insert into staff values (3, 4), (4, 5), (5, 2)")->RowsProcessed(), 3);
    EXPECT_EQ(Execute("insert into staff select 7, 6 from dual union all select 6, 1 from dual")->RowsProcessed(), 2);
    QStringList many; // beyond one chunk of rows, each row's boss the row after it
    for (int id = 100; id < 300; ++id)
        many << QStringLiteral("(%1, %2)").arg(id).arg(id == 299 ? 1 : id + 1);
    EXPECT_EQ(Execute("insert into staff values " + many.join(u','))->RowsProcessed(), 200);
    many.last() = "(299, 999)";
    Execute("delete from staff where id >= 100");
    EXPECT_EQ(ErrorOf("insert into staff values " + many.join(u',')).Code, 2291);
    EXPECT_EQ(Value("select count(*) from staff"), "7");
    // A child that names a missing parent still fails with the constraint's name.
    Execute("insert into teams values (1)");
    EXPECT_EQ(Execute("insert into members values (1, 'a'), (null, 'b')")->RowsProcessed(), 2);
    EXPECT_EQ(ErrorOf("insert into members values (1, 'c'), (2, 'd')").Message.toStdString(),
              "ORA-02291: integrity constraint (SCOTT.SYS_C0000004) violated - parent key not found");
    EXPECT_EQ(ErrorOf("update members set team = 3").Code, 2291);
    EXPECT_EQ(Rows("select team, name from members order by name"), QStringList({"1|a", "<null>|b"}));
}

// Each literal into each kind of column: the value fitted as the rows are bound is the value, or
// the error, that the fit functions give the same literal in SQL.
TEST_F(TLiteralRowsTest, BoundValuesFitAsTheSqlFunctionsFitThem)
{
    const struct
    {
        const char* Type;
        QStringList Literals;
    } columns[] = {
        {"number(10,2)", {"1.005", "2.675", "-0.125", "123.45", "12345678.994", "99999999.995", "1e3", "'12.345'", "'x'", "7", "-0"}},
        {"number(5)", {"99999", "100000", "-99999", "2.5", "-2.5", "'42'", "1.4999999999999999", "0.5"}},
        {"number(3,-1)", {"1234", "1235", "9994", "9995"}},
        {"number", {"0.1", "123456789012345678901234", "1.7976931348623157e308", "'1e400'", "' 12 '"}},
        {"varchar2(5)", {"'abcde'", "'abcdef'", "12345", "123456", "1.5", "0.25", "'ä'"}},
        {"varchar2(3 char)", {"'äöü'", "'äöüß'"}},
        {"char(4)", {"'ab'", "'abcd'", "'abcde'", "7"}},
        {"date", {"'01-JAN-10'", "'31-FEB-10'", "'2024-02-29 10:11:12'", "'2024-02-29 10:11:12.5'", "'x'", "5", "'1-jan-2010'"}},
        {"timestamp(2)", {"'2024-02-29 10:11:12.345678'", "'01-JAN-10'", "'2024-02-29 23:59:59.999'"}},
    };
    // The same table for both, so that error texts name the same column.
    auto outcome = [this](const QString& sql) {
        QString result;
        try {
            Execute(sql);
            result = Rows("select v || '|', typeof(v) from fitted").join(u' ');
        } catch (const TEngineError& error) {
            result = error.Message;
        }
        Execute("delete from fitted");
        return result.toStdString();
    };
    for (const auto& column : columns) {
        Execute(QStringLiteral("create table fitted (v %1)").arg(QLatin1String(column.Type)));
        for (const QString& literal : column.Literals) {
            EXPECT_EQ(outcome("insert into fitted values (" + literal + "), (null)"),
                      outcome("insert into fitted select " + literal + " from dual union all select null from dual"))
                << column.Type << " " << literal.toStdString();
        }
        Execute("drop table fitted");
    }
}

// The rows before a bad row are in when it fails (a duplicate key before it wins over its own
// error), and the statement still fails whole; rows of every literal kind mix in one statement.
TEST_F(TLiteralRowsTest, ABadRowFailsAfterTheRowsBeforeItAndUndoesThemAll)
{
    Execute("create table mixed (id number(4) primary key, amount number(6,2), label varchar2(8), at date)");
    auto rowsWith = [](const QMap<int, QString>& bad) {
        QStringList rows;
        for (int id = 1; id <= 130; ++id)
            rows << (bad.contains(id) ? bad[id]
                                      : QStringLiteral("(%1, %2, %3, %4)")
                                        .arg(id)
                                        .arg(id % 3 == 0 ? QStringLiteral("%1.25").arg(id) : id % 3 == 1 ? QString::number(id) : QStringLiteral("null"))
                                        .arg(id % 2 ? QStringLiteral("'r%1'").arg(id) : QStringLiteral("%1").arg(id))
                                        .arg(id % 4 ? QStringLiteral("'0%1-MAR-21'").arg(id % 9 + 1) : QStringLiteral("''")));
        return "insert into mixed values " + rows.join(", ");
    };
    EXPECT_EQ(Execute(rowsWith({}))->RowsProcessed(), 130);
    EXPECT_EQ(Rows("select amount, label, at from mixed where id in (63, 64, 65, 66) order by id"),
              QStringList({"63.25|r63|2021-03-01 00:00:00", "64|64|<null>", "<null>|r65|2021-03-03 00:00:00", "66.25|66|2021-03-04 00:00:00"}));
    Execute("delete from mixed");
    const struct
    {
        QString Bad;
        int Code;
    } cases[] = {
        {"(65, 12345.5, 'x', null)", 1438},
        {"(65, 1, 'too long a label', null)", 12899},
        {"(65, 1, 'x', '30-FEB-21')", 1847},
        {"(65, 'many', 'x', null)", 1722},
        {"(null, 1, 'x', null)", 1400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(rowsWith({{65, c.Bad}})).Code, c.Code) << c.Bad.toStdString();
        EXPECT_EQ(Value("select count(*) from mixed"), "0");
    }
    // Row 64 repeats row 1's key: its ORA-00001 comes before the bad value of row 65.
    EXPECT_EQ(ErrorOf(rowsWith({{64, "(1, 1, 'x', null)"}, {65, "(65, 'bad', 'x', null)"}})).Code, 1);
    EXPECT_EQ(Value("select count(*) from mixed"), "0");
}

// Rows read straight from the text store what their tokens store, and text the reading does not
// take (comments, exponents, national strings) still runs through the tokens.
TEST_F(TLiteralRowsTest, RowsReadFromTheTextStoreWhatTheTokensStore)
{
    Execute("create table t (id number(6,1), v varchar2(20))");
    const struct
    {
        const char* Sql;
        QStringList Rows;
    } cases[] = {
        {"insert into t values(1,'a''b'),( -2 , NULL ),(+3,'x;y')  ;  /", {"-2|<null>", "1|a'b", "3|x;y"}},
        {"INSERT INTO t VALUES\r\n(4,'VALUES (9)'),\n\t(5., .5)", {"4|VALUES (9)", "5|.5"}},
        {"insert into t (v, id) values ('ünï', 6.25), ('', 7)", {"6.3|ünï", "7|<null>"}},
        {"insert into t values (8, 'x') -- closing note", {"8|x"}},
        {"insert into t values (9, /* inner */ 'y')", {"9|y"}},
        {"insert into t values (1e1, n'z'), (-.5e0, 12)", {"-0.5|12", "10|z"}},
        {"insert into t values (1 , 'a'), (2, 'b', 'c')", {}},
        {"insert into \"T\" values (3, 'q')", {"3|q"}},
    };
    for (const auto& c : cases) {
        QStringList rows;
        try {
            Execute(c.Sql);
            rows = Rows("select id, v from t order by id");
        } catch (const TEngineError&) {
        }
        EXPECT_EQ(rows.join(u' ').toStdString(), c.Rows.join(u' ').toStdString()) << c.Sql;
        Execute("delete from t");
    }
}

// Text in the default date format is read on a short path while the session keeps that format:
// each text stores, or fails with, what the general reader gives it (the same format written in
// lower case takes the general reader), and a changed format is honoured.
TEST_F(TLiteralRowsTest, DatesInTheDefaultFormatStoreWhatTheGeneralReaderStores)
{
    Execute("create table days (id number(2) primary key, d date, t timestamp)");
    const QStringList texts = {"05-MAR-17", "05-mar-49", "31-Dec-50", "01-JAN-00", "29-FEB-24", "29-FEB-23", "29-FEB-2000",
                               "29-FEB-1900", "31-APR-10", "00-JAN-10", "32-JAN-10", "01-JNA-10", "01-JAN-0000", "15-MAY-0010",
                               "15-MAY-2010", "01/JAN/10", "01-JAN-10 ", " 01-JAN-10", "1A-JAN-10", "01-JAN-1A", "01-JAN-123",
                               "01-ÄAN-10", "01-JAN-10-", "01-MAY-99", "01-SEPT-10"};
    // The stored value as text the session's format does not touch.
    auto outcome = [this, &texts](const QString& column, const QString& model) {
        QStringList results;
        for (const QString& text : texts) {
            try {
                Execute(QStringLiteral("insert into days (id, %1) values (1, '%2'), (2, '%2')").arg(column, text));
                results << Rows(QStringLiteral("select to_char(%1, '%2') from days order by id").arg(column, model)).join(u' ');
            } catch (const TEngineError& error) {
                results << error.Message;
            }
            Execute("delete from days");
        }
        return results.join(u'\n').toStdString();
    };
    const QString dateModel = "SYYYY-MM-DD HH24:MI:SS";
    const QString timestampModel = "SYYYY-MM-DD HH24:MI:SS.FF9";
    const std::string dates = outcome("d", dateModel);
    const std::string timestamps = outcome("t", timestampModel);
    EXPECT_EQ(dates.substr(0, dates.find('\n')), "2017-03-05 00:00:00 2017-03-05 00:00:00");
    EXPECT_NE(dates.find("ORA-01847: day of month must be between 1 and last day of month"), std::string::npos);
    Execute("alter session set nls_date_format = 'dd-mon-rr'");
    EXPECT_EQ(outcome("d", dateModel), dates);
    EXPECT_EQ(outcome("t", timestampModel), timestamps);
    Execute("alter session set nls_date_format = 'YYYY-MM-DD'");
    const std::string other = outcome("d", dateModel);
    EXPECT_EQ(other.substr(0, other.find('\n')), "ORA-01858: a non-numeric character was found where a numeric was expected");
}

// A real that needs no rounding keeps its value without the decimal arithmetic: each number
// stores, or fails with, what the same number given as text (read in decimal) stores; the
// numbers have no more digits than a double keeps, so both name the same value.
TEST_F(TLiteralRowsTest, RealsThatNeedNoRoundingStoreWhatTheirTextStores)
{
    const struct
    {
        const char* Type;
        QStringList Numbers;
    } columns[] = {
        {"number(10,2)", {"0.1", "0.25", "-0.07", "123.45", "99999999.99", "100000000.01", "1.005", "2.675", "12345678.9", "5.0", "-0.0", "0.001", "1e-5"}},
        {"number(5,3)", {"12.345", "99.999", "100.5", "0.0005", "-1.2"}},
        {"number(3,5)", {"0.00123", "0.001234", "0.01"}},
        {"number(20,10)", {"1234567.012345", "0.3", "9999999999.5"}},
        {"number(4,0)", {"12.5", "9999.4", "-0.5"}},
    };
    auto outcome = [this](const QString& value) {
        std::string result;
        try {
            Execute("insert into fitted values (" + value + "), (" + value + ")");
            result = Rows("select v || '|' || typeof(v) from fitted").join(u' ').toStdString();
        } catch (const TEngineError& error) {
            result = error.Message.toStdString();
        }
        Execute("delete from fitted");
        return result;
    };
    for (const auto& column : columns) {
        Execute(QStringLiteral("create table fitted (v %1)").arg(QLatin1String(column.Type)));
        for (const QString& number : column.Numbers)
            EXPECT_EQ(outcome(number), outcome(u'\'' + number + u'\'')) << column.Type << " " << number.toStdString();
        Execute("drop table fitted");
    }
}

// Statement after statement of a load repeats the text up to its rows, and only the rows are read
// again: what they store and how they fail (rows of another width or no literals, a column
// changed in between) are what each statement's own translation gives.
TEST_F(TLiteralRowsTest, StatementsRepeatingTheTextBeforeTheirRowsStoreWhatTheirOwnTextStores)
{
    Execute("create table t (id number(6,1), v varchar2(20))");
    const struct
    {
        const char* Sql;
        int Code;
    } statements[] = {
        {"insert into t (id, v) values (1, 'a')", 0},
        {"insert into t (id, v) values (2, 'b')", 0},
        {"insert into t (id, v) values (3, 'c'), (4.25, 'd')", 0},
        {"insert into t (id, v) values (5)", 947},
        {"insert into t (id, v) values (6, 'x' || 'y')", 0},
        {"insert into t (id, v) values (7, 'g')", 0},
        {"insert into t (id, v) values(8, 'h')", 0},
        {"insert into t (id, v) values (9, 'i') ;", 0},
        {"alter table t modify (v varchar2(2))", 0},
        {"insert into t (id, v) values (10, 'long')", 12899},
        {"insert into t (id, v) values (11, 'ok')", 0},
        {"alter table t add (w number)", 0},
        {"insert into t (id, v) values (12, 'k')", 0},
    };
    for (const auto& s : statements) {
        if (s.Code == 0)
            Execute(s.Sql);
        else
            EXPECT_EQ(ErrorOf(s.Sql).Code, s.Code) << s.Sql;
    }
    EXPECT_EQ(Rows("select id, v from t order by id"),
              QStringList({"1|a", "2|b", "3|c", "4.3|d", "6|xy", "7|g", "8|h", "9|i", "11|ok", "12|k"}));
}

// A load that follows a load into the same table skips the table's program when all it does is
// refuse NULL in some columns, and refuses those NULLs itself: each statement fails as it does
// when no load comes before it, and every other statement runs the programs again.
TEST_F(TLiteralRowsTest, LoadsAfterLoadsRefuseNullsAsTheirFirstDoes)
{
    Execute("create table loaded (id number(5) primary key, v varchar2(5) not null, w number)");
    auto rowsWith = [](int first, const QString& bad) {
        QStringList rows;
        for (int id = first; id < first + 130; ++id)
            rows << (id == first + 70 && !bad.isEmpty() ? bad : QStringLiteral("(%1, 'v%2', %1)").arg(id).arg(id % 10));
        return "insert into loaded (id, v, w) values " + rows.join(", ");
    };
    const QString failing[] = {
        rowsWith(1000, "(1070, null, 1)"),
        rowsWith(1000, "(null, 'x', 1)"),
        rowsWith(1000, "(1070, '', 1)"),
        "insert into loaded (id, w) values (1000, 1), (1001, 2)",
        "insert into loaded values (1000, 'a', 1), (1001, null, 2)",
    };
    for (const QString& sql : failing) {
        Execute("select 1 from dual");
        const TEngineError first = ErrorOf(sql);
        Execute(rowsWith(1, QString()));
        Execute(rowsWith(200, QString()));
        const TEngineError following = ErrorOf(sql);
        EXPECT_EQ(first.Code, 1400) << sql.left(60).toStdString();
        EXPECT_EQ(following.Message, first.Message) << sql.left(60).toStdString();
        EXPECT_EQ(std::make_pair(following.Line, following.Column), std::make_pair(first.Line, first.Column));
        EXPECT_EQ(Value("select count(*) from loaded"), "260");
        Execute("delete from loaded");
    }
    Execute(rowsWith(1, QString()));
    Execute(rowsWith(200, QString()));
    EXPECT_EQ(ErrorOf("update loaded set v = null where id = 1").Code, 1407);
    EXPECT_EQ(Value("select count(*) || ' ' || sum(id) || ' ' || count(distinct v) from loaded"), "260 42900 10");
}

// Tables whose program does more than refuse NULLs run it for every row of every load.
TEST_F(TLiteralRowsTest, LoadsAfterLoadsRunWhatTheirTableProgramDoes)
{
    Execute("create table checked (id number(5) primary key, w number check (w > 0))");
    Execute("create table logged (id number(5) primary key, w number)");
    Execute("create table log (id number(5))");
    Execute("create trigger log_rows after insert on logged for each row begin insert into log values (:new.id); end;");
    Execute("create sequence keys start with 100");
    Execute("create table keyed (id number(5) primary key, w number)");
    Execute("create trigger key_rows before insert on keyed for each row begin if :new.id is null then :new.id := keys.nextval; end if; end;");
    Execute("create table generated (id number generated by default as identity primary key, w number)");
    Execute("create table plain (id number(5), w number)");
    const struct
    {
        const char* Insert;
        const char* LastRows;
        int Code;
        const char* Query;
        const char* Stored;
    } cases[] = {
        {"insert into checked (id, w)", "(5, 1), (6, -1)", 2290, "select count(*) from checked", "4"},
        {"insert into logged (id, w)", "(5, 1), (6, 2)", 0, "select count(*) || ' ' || sum(id) from log", "6 21"},
        {"insert into keyed (id, w)", "(null, 1), (null, 2)", 0, "select count(*) || ' ' || sum(id) from keyed", "6 211"},
        {"insert into generated (w)", "(5), (6)", 0, "select count(id) || ' ' || sum(id) from generated", "6 21"},
        {"insert into plain (id, w)", "(5, 1), (null, 2)", 0, "select count(*) || ' ' || count(id) from plain", "6 5"},
    };
    for (const auto& c : cases) {
        const QString insert = QLatin1String(c.Insert);
        const bool pair = insert.contains(QLatin1String("id, w"));
        Execute(insert + (pair ? " values (1, 1), (2, 2)" : " values (1), (2)"));
        Execute(insert + (pair ? " values (3, 3), (4, 4)" : " values (3), (4)"));
        if (c.Code != 0)
            EXPECT_EQ(ErrorOf(insert + " values " + c.LastRows).Code, c.Code) << c.Insert;
        else
            Execute(insert + " values " + c.LastRows);
        EXPECT_EQ(Value(c.Query), c.Stored) << c.Insert;
    }
}
