-- Query forms of Oracle's dialect over the demo schema: outer joins with (+), WITH TIES, ROWNUM
-- pages, LISTAGG, grouping sets, hierarchies, PIVOT, UNPIVOT, intervals, MERGE and multitable
-- inserts.
select d.dname, e.ename from dept d, emp e where d.deptno = e.deptno(+) and d.deptno >= 30 order by d.dname, e.ename;
select ename, sal from emp order by sal desc fetch first 2 rows with ties;
select ename from (select rownum rn, ename from (select ename from emp order by ename) where rownum <= 4) where rn > 2;
select deptno, listagg(ename, ',') within group (order by ename) as names from emp group by deptno order by deptno;
select deptno, job, sum(sal) as total from emp where deptno in (10, 20) group by rollup(deptno, job) order by deptno, job;
select deptno, grouping(deptno) as g, count(*) as n from emp group by cube(deptno) order by deptno;
select lpad(' ', 2 * (level - 1)) || ename as tree, connect_by_isleaf as leaf from emp
 start with mgr is null connect by prior empno = mgr order siblings by ename;
select sys_connect_by_path(ename, '/') as path from emp where connect_by_isleaf = 1 and deptno = 10
 start with mgr is null connect by prior empno = mgr;
select * from (select deptno, job, sal from emp) pivot (sum(sal) for deptno in (10 as d10, 20 as d20, 30 as d30)) order by job;
select * from (select empno, sal, comm from emp where deptno = 30 and comm is not null)
 unpivot (amount for kind in (sal, comm)) order by empno, kind;
select ename, hiredate + interval '1' month as later, numtodsinterval(90, 'MINUTE') as span from emp where empno = 7258;
create table raise (empno number(4), pct number(4,1));
insert into raise values (7101, 2.5);
merge into raise r using (select empno from emp where deptno = 10) s on (r.empno = s.empno)
 when matched then update set r.pct = r.pct + 1 when not matched then insert (empno, pct) values (s.empno, 1.5);
select empno, pct from raise order by empno;
insert first when sal > 3000 then into raise values (empno, 0) select empno, sal from emp where deptno = 20;
select count(*) as n from raise;
rollback;
