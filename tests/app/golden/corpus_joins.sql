-- Joins over the demo schema: inner and non-equi joins, ANSI and (+) outer joins, self joins,
-- semi and anti joins, NOT IN and IN meeting Nulls, ROWNUM over joins and in a correlated
-- subquery. Every answer worked out by hand.
select e.ename, e.sal, s.grade from emp e join salgrade s on e.sal between s.losal and s.hisal
 where e.deptno = 30 order by e.sal desc;
select d.deptno, d.dname, count(e.empno) as staff from dept d left join emp e on e.deptno = d.deptno and e.sal > 3000
 group by d.deptno, d.dname order by d.deptno;
select e.ename, d.dname from emp e right outer join dept d on d.deptno = e.deptno
 where e.empno is null or e.job = 'DIRECTOR' order by d.dname;
select count(*) as n, count(d.deptno) as depts, count(e.empno) as emps
  from dept d full outer join emp e on e.deptno = d.deptno and e.job = 'CLERK';
select d.dname, e.ename from dept d, emp e where e.deptno(+) = d.deptno and e.sal(+) > 3500 order by d.dname, e.ename;
select e.ename, e.sal, m.ename as manager, m.sal as mgr_sal from emp e join emp m on m.empno = e.mgr
 where e.sal > m.sal * 0.75 order by e.ename;
select e.ename, m.ename as manager from emp e left join emp m on m.empno = e.mgr where e.deptno = 10 order by e.empno;
select d.dname from dept d where exists (select 1 from emp e where e.deptno = d.deptno and e.job = 'ANALYST') order by d.dname;
select d.dname from dept d where not exists (select 1 from emp e where e.deptno = d.deptno and e.job = 'CLERK');
select count(*) as n from emp where empno not in (select mgr from emp);
select ename from emp where empno not in (select mgr from emp where mgr is not null) and deptno = 10 order by ename;
select (select count(*) from emp where comm in (0, null)) as in_null,
       (select count(*) from emp where comm not in (350, null)) as not_in_null from dual;
select deptno, count(*) as n from emp join dept using (deptno) where loc = 'YORK' group by deptno;
select count(*) as n from dept cross join salgrade;
select count(*) as n from dept d, emp e where e.deptno(+) = d.deptno and rownum <= 20;
select d.dname, (select count(*) from emp e where e.deptno = d.deptno and rownum <= 2) as firsts from dept d order by d.deptno;
