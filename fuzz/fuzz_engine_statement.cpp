// libFuzzer target for the embedded engine's statements: any text must end in rows or in an
// Oracle error. An internal error (ORA-00600) or an allocation failure that escapes the engine is
// a finding, and so is a crash.
#include "engine/EngineDatabase.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t MaxStatementBytes = 4096;
constexpr int MaxRowsRead = 100;

// One connection for the whole run, over a small schema: a table with every common type, a
// parent and child with a foreign key, a view, a sequence, a function and a package.
TEngineDatabase& Database()
{
    static QTemporaryDir folder;
    static TEngineDatabase database(folder.filePath("fuzz.db"), "scott", 0);
    static const bool ready = [] {
        const char* setup[] = {
            "create table dept (deptno number(2) primary key, dname varchar2(14), loc varchar2(13))",
            "create table emp (empno number(4) primary key, ename varchar2(10), job varchar2(9), mgr number(4),"
            " hiredate date, sal number(7,2), comm number(7,2), deptno number(2) references dept (deptno))",
            "create table docs (id number, body clob, raw_data raw(16), stamp timestamp)",
            "insert into dept values (10, 'ACCOUNTING', 'NEW YORK')",
            "insert into dept values (20, 'RESEARCH', 'DALLAS')",
            "insert into emp values (7839, 'KING', 'PRESIDENT', null, date '1981-11-17', 5000, null, 10)",
            "insert into emp values (7566, 'JONES', 'MANAGER', 7839, date '1981-04-02', 2975, null, 20)",
            "insert into docs values (1, 'text', hextoraw('CAFE'), timestamp '2024-01-01 10:00:00')",
            "create view staff as select ename, dname from emp join dept using (deptno)",
            "create sequence seq",
            "create function twice (n number) return number is begin return n * 2; end;",
            "create package pkg as function f (x number) return number; end;",
            "create package body pkg as function f (x number) return number is begin return x + 1; end; end;",
            "commit",
        };
        TEngineBinds binds;
        for (const char* sql : setup)
            database.Execute(QString::fromUtf8(sql), binds);
        return true;
    }();
    (void)ready;
    return database;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MaxStatementBytes)
        return 0;
    TEngineDatabase& database = Database();
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TEngineBinds binds;
    try {
        const std::unique_ptr<TEngineCursor> cursor = database.Execute(sql, binds);
        for (int rows = 0; !cursor->Eof() && rows < MaxRowsRead; ++rows) {
            for (int i = 0; i < cursor->ColumnCount(); ++i)
                cursor->Value(i);
            cursor->Next();
        }
    } catch (const TEngineError& error) {
        if (error.Code == 600) {
            std::fprintf(stderr, "internal error: %s\n", error.Message.toUtf8().constData());
            std::abort();
        }
    }
    // Anything else thrown (an allocation failure among them) ends the run as a finding.
    try {
        database.Rollback();
    } catch (const TEngineError&) {
    }
    return 0;
}
