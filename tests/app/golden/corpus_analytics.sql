-- Analytic functions over the demo schema: ROW_NUMBER, RANK and DENSE_RANK with ties, running
-- sums over ROWS and RANGE windows, moving averages, LAG and LEAD, FIRST_VALUE, NTILE,
-- RATIO_TO_REPORT and PARTITION BY. Every answer worked out by hand.
column prev_sal format 9999.99
column next_hire format a10
column top_earner format a10
select ename, job, row_number() over (order by job, ename) as rn, rank() over (order by job) as rnk,
       dense_rank() over (order by job) as drnk
  from emp where deptno = 20 order by rn;
select ename, job, sal,
       sum(sal) over (order by job, ename rows between unbounded preceding and current row) as run_rows,
       sum(sal) over (order by job range between unbounded preceding and current row) as run_range
  from emp where deptno = 20 order by job, ename;
select ename, sal, avg(sal) over (order by hiredate rows between 1 preceding and 1 following) as moving
  from emp where deptno = 10 order by hiredate;
select ename, lag(sal, 1, 0) over (order by hiredate) as prev_sal, lead(ename) over (order by hiredate) as next_hire
  from emp where deptno = 10 order by hiredate;
select deptno, ename, sal, first_value(ename) over (partition by deptno order by sal desc) as top_earner
  from emp where deptno in (10, 30) order by deptno, sal desc;
select ename, sal, ntile(3) over (order by sal desc) as bucket from emp where deptno = 20 order by sal desc;
select ename, round(ratio_to_report(sal) over (), 4) as ratio from emp where deptno = 10 order by sal desc;
select ename, job, sal, max(sal) over (partition by job) - sal as below_top from emp where deptno = 30 order by ename;
select deptno, ename, sal
  from (select deptno, ename, sal, row_number() over (partition by deptno order by sal desc) as rn from emp)
 where rn <= 2 order by deptno, rn;
select ename, sal, count(*) over (order by sal range between 100 preceding and 100 following) as near
  from emp where deptno = 30 order by sal;
