-- args: -D dept=20

define title = 'Staff of'
prompt &title department &dept.:
select ename from emp where deptno = &dept order by ename;
DEF shortened = yes
define shortened
define
undefine title
frobnicate the widgets
-- a comment alone says nothing

-- a comment before an unknown command
frobnicate again
rem a remark
set serveroutput on
set linesize 100
set colsep ,
exit
prompt never shown
