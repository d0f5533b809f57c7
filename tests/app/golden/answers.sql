-- Oracle's answers over the demo schema: joins, grouping, analytics, hierarchies, dates and
-- numbers, each result as Oracle's documented semantics give it.
select d.dname, count(e.empno) as staff, sum(e.sal) as total
  from dept d left join emp e on e.deptno = d.deptno
 group by d.dname order by d.dname;
select job, avg(sal) as average from emp group by job having count(*) > 1 order by job;
select ename, sal, rank() over (order by sal desc) as r from emp where deptno = 20 order by r;
select ename, sal, sum(sal) over (partition by deptno order by empno) as running from emp where deptno = 10 order by empno;
select lpad(' ', 2 * (level - 1)) || ename as tree from emp start with mgr is null connect by prior empno = mgr and level <= 2;
select ename, nvl(comm, 0) as comm from emp where deptno = 30 order by empno;
select 0.1 + 0.2 as sum_, 1 / 3 * 3 as third, round(2.675, 2) as rounded, mod(-7, 3) as m from dual;
select count(*) as hired_before_2015 from emp where hiredate < '01-JAN-15';
select to_char(hiredate, 'DD.MM.YYYY') as hired, hiredate + 30 as later from emp where empno = 7101;
select ename || ' since ' || hiredate as line from emp where empno = 7258;
select months_between(to_date('2024-03-31', 'YYYY-MM-DD'), to_date('2024-01-31', 'YYYY-MM-DD')) as months from dual;
select ename from emp order by sal desc, ename fetch first 3 rows only;
select decode(deptno, 10, 'A', 20, 'B', 'C') as grp, count(*) as n from emp group by decode(deptno, 10, 'A', 20, 'B', 'C') order by grp;
