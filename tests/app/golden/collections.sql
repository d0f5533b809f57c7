-- exit: 1
-- Declared TYPEs in PL/SQL: a record type, an associative array indexed by name, a nested table
-- filled by BULK COLLECT and written back by FORALL, a VARRAY and the errors of collections;
-- local procedures and functions with an overload; a package header's types, cursor and
-- overloaded functions used outside it.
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
declare
  counted pls_integer := 0;
  function bonus (sal number) return number is
  begin
    return round(sal * 0.05);
  end bonus;
  function bonus (sal number, pct number) return number is
  begin
    return round(sal * pct / 100);
  end bonus;
  procedure report (name varchar2, amount number) is
  begin
    counted := counted + 1;
    dbms_output.put_line(rpad(name, 10) || lpad(amount, 6));
  end report;
begin
  for r in (select ename, sal from emp where deptno = 10 order by empno) loop
    report(r.ename, bonus(r.sal));
  end loop;
  report('10 percent', bonus(1000, 10));
  dbms_output.put_line(counted || ' lines');
end;
/
create or replace package shelf as
  type r_book is record (title varchar2(30), copies number := 1);
  type t_books is table of r_book index by pls_integer;
  cursor staff (p_deptno number) is select ename from emp where deptno = p_deptno order by ename;
  procedure add (title varchar2);
  function total return number;
  function label (n number) return varchar2;
  function label (s varchar2) return varchar2;
end shelf;
/
create or replace package body shelf as
  g_books t_books;
  procedure add (title varchar2) is
  begin
    g_books(g_books.count + 1).title := title;
    g_books(g_books.count).copies := 1;
  end add;
  function total return number is
    n number := 0;
    i pls_integer := g_books.first;
  begin
    while i is not null loop
      n := n + g_books(i).copies;
      i := g_books.next(i);
    end loop;
    return n;
  end total;
  function label (n number) return varchar2 is begin return '#' || n; end;
  function label (s varchar2) return varchar2 is begin return '"' || s || '"'; end;
end shelf;
/
declare
  b shelf.r_book;
  list shelf.t_books;
begin
  shelf.add('Dune');
  shelf.add('Emma');
  b.title := 'Ulysses';
  list(7) := b;
  dbms_output.put_line(shelf.total || ' books on the shelf, ' || list(7).title || ' with ' || list(7).copies || ' copy');
  for r in shelf.staff(10) loop
    dbms_output.put_line(shelf.label(r.ename) || ' ' || shelf.label(shelf.staff%rowcount));
  end loop;
end;
/
drop package shelf;
drop table raise_log;
