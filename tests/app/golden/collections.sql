-- exit: 1
-- Declared TYPEs in PL/SQL: a record type, an associative array indexed by name, a nested table
-- filled by BULK COLLECT and written back by FORALL, a VARRAY and the errors of collections.
whenever sqlerror continue
set serveroutput on
create table raise_log (empno number(4), old_sal number(7,2), new_sal number(7,2));
declare
  type r_total is record (dname dept.dname%type, staff pls_integer := 0, pay number := 0);
  type t_totals is table of r_total index by varchar2(14);
  type t_emps is table of emp%rowtype;
  totals t_totals;
  emps t_emps;
  d varchar2(14);
begin
  select * bulk collect into emps from emp order by empno;
  dbms_output.put_line(emps.count || ' employees, first ' || emps(emps.first).ename || ', last ' || emps(emps.last).ename);
  for i in 1..emps.count loop
    select dname into d from dept where deptno = emps(i).deptno;
    if not totals.exists(d) then
      totals(d).dname := initcap(d);
      totals(d).staff := 0;
      totals(d).pay := 0;
    end if;
    totals(d).staff := totals(d).staff + 1;
    totals(d).pay := totals(d).pay + emps(i).sal;
  end loop;
  d := totals.first;
  while d is not null loop
    dbms_output.put_line(rpad(totals(d).dname, 12) || lpad(totals(d).staff, 3) || lpad(totals(d).pay, 10));
    d := totals.next(d);
  end loop;
end;
/
declare
  type t_ids is table of emp.empno%type;
  type t_sals is table of emp.sal%type;
  ids t_ids;
  sals t_sals;
begin
  select empno, sal bulk collect into ids, sals from emp where deptno = 10 order by empno;
  forall i in 1..ids.count
    insert into raise_log values (ids(i), sals(i), sals(i) * 1.1);
  dbms_output.put_line(sql%rowcount || ' raises logged');
  ids.delete(1);
  forall i in indices of ids
    update raise_log set new_sal = new_sal + 1 where empno = ids(i);
  dbms_output.put_line(sql%rowcount || ' rows updated, second: ' || sql%bulk_rowcount(2));
end;
/
select empno, old_sal, new_sal from raise_log order by empno;
declare
  type t_top is varray(3) of varchar2(10);
  top t_top := t_top();
  cursor c is select ename from emp order by sal desc, ename;
begin
  for r in c loop
    exit when top.count = top.limit;
    top.extend;
    top(top.last) := r.ename;
  end loop;
  dbms_output.put_line('top ' || top.count || ' of ' || top.limit || ': ' || top(1) || ', ' || top(2) || ', ' || top(3));
  top.extend;
end;
/
declare
  type t_list is table of number;
  l t_list;
begin
  l.extend;
end;
/
declare
  type t_list is table of number;
  l t_list := t_list(1, 2);
begin
  l(3) := 3;
end;
/
declare
  type t_map is table of varchar2(10) index by pls_integer;
  m t_map;
begin
  m(1) := 'one';
  dbms_output.put_line(m(2));
end;
/
declare
  type t_list is table of number;
  l t_list := t_list(1);
begin
  l.resize(2);
end;
/
drop table raise_log;
