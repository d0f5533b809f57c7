-- exit: 1
-- client driver: skip, the stand-in client library binds no REF CURSOR
-- A package of our own hands back cursor variables: a function result, an OUT parameter of a
-- REF CURSOR type, and dynamic SQL with USING; the script declares bind variables, sets them with
-- EXEC and blocks, prints them, and lets AUTOPRINT show them; errors of VARIABLE and PRINT.
whenever sqlerror continue
create or replace package dept_api as
  type emp_cursor is ref cursor;
  function staff (p_deptno number) return sys_refcursor;
  procedure staff_named (p_like varchar2, p_rows out emp_cursor);
  function headcount (p_deptno number) return number;
end dept_api;
/
create or replace package body dept_api as
  function staff (p_deptno number) return sys_refcursor is
    c sys_refcursor;
  begin
    open c for select empno, ename from emp where deptno = p_deptno order by empno;
    return c;
  end staff;
  procedure staff_named (p_like varchar2, p_rows out emp_cursor) is
  begin
    open p_rows for 'select ename, job from emp where ename like :p order by ename' using p_like;
  end staff_named;
  function headcount (p_deptno number) return number is
    n number;
  begin
    select count(*) into n from emp where deptno = p_deptno;
    return n;
  end headcount;
end dept_api;
/
variable rc refcursor
variable n number
variable name varchar2(20)
variable
exec :rc := dept_api.staff(10)
print rc
print rc
exec :n := dept_api.headcount(10)
begin
  :name := 'CLARK';
end;
/
print n name
set autoprint on
exec dept_api.staff_named('%AR%', :rc)
exec :n := dept_api.headcount(20)
set autoprint off
var n
var x date
print nosuch
var 9lives number
