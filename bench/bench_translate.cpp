// The embedded engine's translation of queries, over a corpus of the engine tests' statements on
// the demo schema. BM_FrontEnd is the tree front end alone (tokens, parse, resolve);
// BM_Translate the whole translation (the front end, its transformations, then the generator), so
// the writing of SQLite's text costs about Translate less FrontEnd; BM_SqlitePrepare is SQLite's own prepare of the generated
// text; BM_TranslateDml the whole translation of INSERT, UPDATE and DELETE. Each reports
// statements per second ("statements").
#include "engine/DemoSchema.h"
#include "engine/EngineDatabase.h"
#include "engine/catalog/SchemaColumns.h"
#include "engine/sql/SqlTranslator.h"
#include "engine/sql/parse/SqlParser.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace {

const char* const Corpus[] = {
    "select ename, sal from emp where deptno = 10 order by ename",
    "select deptno, count(*) n, sum(sal) from emp group by deptno having count(*) > 2 order by n desc",
    "select e.ename, d.dname from emp e, dept d where e.deptno = d.deptno(+) and d.loc(+) = 'DALLAS'",
    "select e.ename, d.dname from emp e left join dept d on e.deptno = d.deptno where e.sal between 1000 and 3000",
    "select ename, (select dname from dept d where d.deptno = e.deptno) from emp e",
    "select * from emp where sal > (select avg(sal) from emp) and job in ('CLERK', 'ANALYST')",
    "select level, lpad(' ', level * 2) || ename from emp start with mgr is null connect by prior empno = mgr",
    "select deptno, job, sum(sal) from emp group by rollup (deptno, job)",
    "select ename, rank() over (partition by deptno order by sal desc) r from emp",
    "select * from (select ename, sal from emp order by sal desc) where rownum <= 3",
    "select ename, hiredate + 30, months_between(sysdate, hiredate) from emp where hiredate > date '1981-06-01'",
    "select nvl(comm, 0) + sal, decode(job, 'CLERK', 'C', 'O'), case when sal > 2000 then 'high' else 'low' end from emp",
    "with t as (select deptno, max(sal) m from emp group by deptno) select e.ename from emp e join t on e.deptno = t.deptno and e.sal = t.m",
    "select dname from dept d where exists (select 1 from emp e where e.deptno = d.deptno) minus select 'X' from dual",
    "select listagg(ename, ',') within group (order by ename) from emp group by deptno",
    "select user, sysdate, to_char(sysdate, 'YYYY-MM-DD') from dual",
    "select ename from emp order by sal desc offset 2 rows fetch next 5 rows only",
    "select upper(ename) || ' (' || job || ')' from emp where ename like 'S%' and comm is null",
};

// INSERT, UPDATE and DELETE on the same schema, translated whole (BM_TranslateDml).
const char* const DmlCorpus[] = {
    "insert into emp (empno, ename, job, sal, deptno) values (9001, 'NEW', 'CLERK', 1200.555, 10)",
    "insert into emp values (9002, 'ALL', 'CLERK', 7902, date '1990-01-01', 900, null, 20)",
    "insert into bonus (ename, job, sal, comm) select ename, job, sal, comm from emp where deptno = 30",
    "update emp set sal = sal * 1.1, comm = nvl(comm, 0) + 100 where deptno = (select deptno from dept where dname = 'SALES')",
    "update emp e set (sal, comm) = (select max(sal), max(comm) from emp x where x.deptno = e.deptno) where e.job = 'CLERK'",
    "update emp set hiredate = hiredate + 1, ename = upper(ename) || 'X' where empno = :id",
    "delete from emp where sal < (select avg(sal) from emp) and job <> 'PRESIDENT'",
    "delete emp e where not exists (select 1 from dept d where d.deptno = e.deptno)",
};

struct TCorpus
{
    QTemporaryDir Folder;
    std::unique_ptr<TEngineDatabase> Database;
    TRewriteContext Context;
};

TCorpus& Demo()
{
    static const std::unique_ptr<TCorpus> corpus = [] {
        auto c = std::make_unique<TCorpus>();
        c->Database = std::make_unique<TEngineDatabase>(c->Folder.filePath("bench.db"), "scott", 200);
        CreateDemoSchema(*c->Database);
        c->Context.User = QStringLiteral("SCOTT");
        c->Context.Tables = ReadSchemaTables(c->Database->Handle());
        return c;
    }();
    return *corpus;
}

void BM_FrontEnd(benchmark::State& state)
{
    const TSchemaTables& tables = Demo().Context.Tables;
    for (auto _ : state)
        for (const char* sql : Corpus) {
            const TSqlTokens tokens = TokenizeSql(QString::fromLatin1(sql));
            const std::shared_ptr<TQuery> tree = ParseQuery(tokens);
            benchmark::DoNotOptimize(ResolveQuery(*tree, tokens, tables));
        }
    state.counters["statements"] = benchmark::Counter(double(state.iterations()) * std::size(Corpus), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrontEnd);

void BM_Translate(benchmark::State& state)
{
    const TRewriteContext& context = Demo().Context;
    for (auto _ : state)
        for (const char* sql : Corpus)
            benchmark::DoNotOptimize(TranslateStatement(QString::fromLatin1(sql), context));
    state.counters["statements"] = benchmark::Counter(double(state.iterations()) * std::size(Corpus), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Translate);

void BM_TranslateDml(benchmark::State& state)
{
    const TRewriteContext& context = Demo().Context;
    for (auto _ : state)
        for (const char* sql : DmlCorpus)
            benchmark::DoNotOptimize(TranslateStatement(QString::fromLatin1(sql), context));
    state.counters["statements"] = benchmark::Counter(double(state.iterations()) * std::size(DmlCorpus), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TranslateDml);

void BM_SqlitePrepare(benchmark::State& state)
{
    TCorpus& demo = Demo();
    std::vector<QByteArray> generated;
    for (const char* sql : Corpus)
        generated.push_back(TranslateStatement(QString::fromLatin1(sql), demo.Context).Sql.toUtf8());
    for (auto _ : state)
        for (const QByteArray& sql : generated) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(demo.Database->Handle(), sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(demo.Database->Handle()));
            sqlite3_finalize(statement);
        }
    state.counters["statements"] = benchmark::Counter(double(state.iterations()) * std::size(Corpus), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SqlitePrepare);

} // namespace
