-- Grouping over the demo schema: GROUP BY and HAVING, aggregates meeting Nulls, ROLLUP, CUBE,
-- GROUPING SETS, GROUPING, GROUPING_ID and GROUP_ID. Every answer worked out by hand.
column dept format a4
column job_label format a9
select deptno, count(*) as n, sum(sal) as total, avg(sal) as average from emp group by deptno order by deptno;
select job, count(*) as n, avg(sal) as average from emp group by job having count(*) >= 3 order by job;
select count(*) as n, count(comm) as with_comm, count(distinct job) as jobs, sum(comm) as comm_total,
       avg(comm) as comm_avg from emp;
select deptno from emp group by deptno having max(sal) - min(sal) > 3000 order by deptno;
select deptno, job, grouping_id(deptno, job) as gid, sum(sal) as total from emp where deptno = 30
 group by rollup(deptno, job) order by gid, job;
select decode(grouping(deptno), 1, 'ALL', to_char(deptno)) as dept, decode(grouping(job), 1, 'ALL', job) as job_label,
       count(*) as n
  from emp where deptno in (10, 20) and job in ('CLERK', 'ANALYST')
 group by cube(deptno, job) order by grouping(deptno), deptno, grouping(job), job;
select deptno, job, count(*) as n from emp where deptno = 10 group by grouping sets ((deptno), (job), ())
 order by deptno, job;
select deptno, group_id() as gid, count(*) as n from emp where deptno = 20
 group by grouping sets (deptno, rollup(deptno)) order by gid, deptno;
select job, sum(sal) as total from emp where deptno = 20 group by rollup(job)
having grouping(job) = 1 or sum(sal) > 3000 order by job;
