-- Hierarchical queries over the demo schema: CONNECT BY with LEVEL, ORDER SIBLINGS BY,
-- SYS_CONNECT_BY_PATH, CONNECT_BY_ROOT, CONNECT_BY_ISLEAF, walking up the tree, the row
-- generator and hierarchies over joins, where the join conditions of a FROM list's WHERE join
-- before the tree is built and the other conditions filter it after. Every answer worked out by hand.
column tree format a16
column path format a28
column boss format a10
select lpad(' ', 2 * (level - 1)) || ename as tree, level as lvl, job from emp
 start with mgr is null connect by prior empno = mgr order siblings by ename;
select sys_connect_by_path(ename, '/') as path from emp where connect_by_isleaf = 1 and deptno = 20
 start with mgr is null connect by prior empno = mgr order by path;
select connect_by_root ename as boss, count(*) - 1 as reports from emp
 start with job = 'MANAGER' connect by prior empno = mgr group by connect_by_root ename order by boss;
select ename, level as lvl from emp start with ename = 'GUPTA' connect by prior mgr = empno;
select level as lvl, count(*) as n from emp start with mgr is null connect by prior empno = mgr group by level order by level;
select count(*) as n from emp start with mgr is null connect by prior empno = mgr and level <= 2;
select level as n from dual connect by level <= 4;
select ename, level as lvl from emp where job <> 'CLERK' start with empno = 7233 connect by prior empno = mgr
 order siblings by ename;
select sum(connect_by_isleaf) as leaves from emp start with mgr is null connect by prior empno = mgr;
select e.ename, d.loc, level as lvl from emp e join dept d on d.deptno = e.deptno where level <= 2
 start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename;
select e.ename, d.dname, level as lvl from emp e, dept d where d.deptno = e.deptno and e.job <> 'MANAGER'
 start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename;
