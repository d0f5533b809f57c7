-- exit: 1

create sequence ticket_seq start with 1000;
create table ticket (id number primary key, title varchar2(40), assignee number);
insert into ticket values (ticket_seq.nextval, 'Broken build', 7302);
insert into ticket values (ticket_seq.nextval, 'Slow report', 7344);
create or replace procedure assign_ticket (p_id in number, p_empno in number) is
  v_name emp.ename%type;
begin
  select ename into v_name from emp where empno = p_empno;
  update ticket set assignee = p_empno where id = p_id;
  dbms_output.put_line('Ticket ' || p_id || ' goes to ' || v_name);
exception
  when no_data_found then
    raise_application_error(-20010, 'No employee ' || p_empno);
end assign_ticket;
/
exec assign_ticket(1000, 7460);
begin
  assign_ticket(1001, 1);
exception
  when others then dbms_output.put_line('Not assigned: ' || sqlerrm);
end;
/
declare
  v_total number := 0;
begin
  for r in (select sal from emp where deptno = 10) loop
    v_total := v_total + r.sal;
  end loop;
  dbms_output.put_line('Department 10 earns ' || v_total);
end;
/
select lpad(' ', 2 * (level - 1)) || ename as name from emp start with empno = 7258 connect by prior empno = mgr;
select level from dual connect by level <= 3;
explain plan set statement_id = 'golden' for select ename from emp where empno = 7101;
select lpad(' ', 2 * (level - 1)) || operation || ' ' || options || ' ' || object_name as plan
  from plan_table start with id = 0 and statement_id = 'golden' connect by prior id = parent_id and statement_id = 'golden';
select ticket_seq.currval from dual;
drop sequence ticket_seq;
select count(*) from user_objects where object_name = 'TICKET_SEQ';
exec no_such_procedure
