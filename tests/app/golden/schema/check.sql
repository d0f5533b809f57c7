prompt Checking the rules
set serveroutput on
select loan_id, tool_id, member_id, returned_on from loans order by loan_id;
exec return_tool(1000, to_date('2026-03-08', 'YYYY-MM-DD'))
select tool_id, status from tools where tool_id = 1;
select loan_id, action, detail from loan_events order by event_id;
exec return_tool(1000)
insert into categories values (1, 'Duplicate', 'DUP', null);
insert into categories values (9, 'Sanders', 'HND', null);
insert into members (full_name, level_code) values ('Dee Rowe', 'X');
insert into loans (tool_id, member_id, lent_on, due_on) values (99, 100, sysdate, sysdate + 1);
delete from categories where category_id = 3;
insert into members (full_name, email) values (null, 'none@example.org');
insert into categories values (9, 'Sanders', 'SANDING', null);
insert into loans (tool_id, member_id, lent_on, due_on) values (2, 100, sysdate, sysdate - 1);
update tools set status = 'lost' where tool_id = 2;
delete from members where member_id = 102;
select loan_id, member_id from loans where loan_id = 1002;
rollback;
select loan_fee(1001) fee, workshop_pkg.member_level(100) lvl from dual;
begin
  workshop_pkg.lend(2, 100, 3);
  dbms_output.put_line('lent ' || workshop_pkg.lent_count || ', open for 100: ' || workshop_pkg.open_loans_of(100));
  workshop_pkg.lend(2, 101);
end;
/
exec workshop_pkg.lend(3, 101, 30)
exec count_rows('loans')
select object_name, object_type, status from user_objects
  where object_name in ('WORKSHOP_PKG', 'LOAN_FEE', 'RETURN_TOOL', 'OVERDUE_REPORT', 'LOANS_AU')
  order by object_name, object_type;
rollback;
