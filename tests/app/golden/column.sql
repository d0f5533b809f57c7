-- COLUMN and SET shape the row layout.
column dname heading 'Department' format a12
column sal format 99,999.99
column total new_value total_sal
select dname, deptno from dept where deptno = 10;
select ename, sal from emp where ename = 'BRENNAN';
select sum(sal) as total from emp;
prompt The total is &total_sal
set feedback off
select deptno from dept where deptno = 10;
insert into dept values (99, 'TEMP', 'NOWHERE');
set feedback 3
select deptno from dept where deptno in (10, 20);
select deptno from dept where deptno < 99;
set feedback on
set heading off
select dname from dept where deptno = 10;
set heading on
set pagesize 0
select dname from dept where deptno = 20;
set pagesize 14
set verify on
define d = 10
select dname from dept where deptno = &d;
set verify off
set echo on
select dname from dept where deptno = &d;
set echo off
set tab off
set serveroutput on size 100000
set timing off
column dname clear
select dname from dept where deptno = 10;
