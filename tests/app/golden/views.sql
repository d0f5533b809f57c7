-- exit: 1
-- DML through views over the demo schema: a single-table view with aliases and a column list,
-- WITH CHECK OPTION, the views Oracle refuses, a join view under key preservation, an INSTEAD OF
-- trigger, and the invalidation of units and views when their tables change.
whenever sqlerror continue
set serveroutput on
create view clerks (id, name, pay, yearly, dept) as
  select empno, ename, sal, sal * 12, deptno from emp where job = 'CLERK';
update clerks set pay = pay + 100 where dept = 20;
select ename, sal from emp where job = 'CLERK' and deptno = 20 order by empno;
update clerks set yearly = 0;
insert into clerks (id, name, dept) values (9001, 'NEWBIE', 10);
select ename, job, sal, deptno from emp where empno = 9001;
delete from clerks where id = 9001;
delete from emp where empno = 9001;
create view sales_staff as
  select empno, ename, sal, deptno from emp where deptno = 30 with check option;
update sales_staff set sal = sal + 50 where ename = 'ABARA';
update sales_staff set deptno = 10 where ename = 'ABARA';
insert into sales_staff values (9002, 'OUTSIDER', 1000, 20);
create view dept_totals as select deptno, sum(sal) as total from emp group by deptno;
delete from dept_totals;
create view emp_dept as
  select e.empno, e.ename, e.deptno, d.dname, d.loc from emp e join dept d on d.deptno = e.deptno;
update emp_dept set ename = initcap(ename) where dname = 'ACCOUNTS';
update emp_dept set loc = 'PARIS' where empno = 7101;
update emp_dept set ename = 'X', dname = 'Y' where empno = 7101;
select ename, dname from emp_dept where deptno = 10 order by empno;
create or replace trigger emp_dept_io
  instead of update on emp_dept
  for each row
begin
  update dept set loc = :new.loc where deptno = :old.deptno;
  dbms_output.put_line(:old.ename || ': ' || :old.loc || ' -> ' || :new.loc);
end;
/
update emp_dept set loc = 'PARIS' where empno = 7101;
select trigger_name, trigger_type, triggering_event, base_object_type, table_name from user_triggers;
create or replace trigger emp_io instead of insert on emp for each row begin null; end;
/
rollback;
create table bonus_log (empno number, amount number);
create or replace procedure log_bonus (p_empno number) is
begin
  insert into bonus_log values (p_empno, 100);
end;
/
create view bonus_view as select empno, amount from bonus_log;
drop table bonus_log;
select object_name, object_type, status from user_objects where object_name in ('LOG_BONUS', 'BONUS_VIEW') order by 1;
exec log_bonus(7101)
select * from bonus_view;
create table bonus_log (empno number, amount number);
exec log_bonus(7101)
select empno, amount from bonus_view;
select object_name, object_type, status from user_objects where object_name in ('LOG_BONUS', 'BONUS_VIEW') order by 1;
create or replace function audited (p number) return number is
begin
  insert into bonus_log values (p, 0);
  return p;
end;
/
declare
  v number;
begin
  select audited(1) into v from dual;
end;
/
rollback;
