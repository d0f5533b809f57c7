create or replace trigger loans_bi
  before insert on loans
  for each row
  when (new.loan_id is null)
begin
  :new.loan_id := loans_seq.nextval;
end;
/

create or replace trigger tools_biu
  before insert or update of status on tools
  for each row
begin
  :new.status := upper(:new.status);
  if updating and :old.status = 'RETIRED' then
    raise_application_error(-20002, 'tool ' || :old.tool_id || ' is retired');
  end if;
end;
/

create or replace trigger loans_au
  after update of returned_on on loans
  for each row
  when (new.returned_on is not null and old.returned_on is null)
begin
  update tools set status = 'IN' where tool_id = :new.tool_id;
  insert into loan_events (event_id, loan_id, action, detail)
    values (loan_events_seq.nextval, :new.loan_id, 'RETURNED',
            'tool ' || :old.tool_id || ' back after ' || (:new.returned_on - :old.lent_on) || ' days');
end;
/

create or replace trigger loans_audit
  after insert or update or delete on loans
declare
  v_action loan_events.action%type;
begin
  if inserting then
    v_action := 'INSERT';
  elsif updating then
    v_action := 'UPDATE';
  else
    v_action := 'DELETE';
  end if;
  insert into loan_events (event_id, action, detail)
    values (loan_events_seq.nextval, 'STATEMENT', v_action || ' on LOANS');
end;
/

create or replace function loan_fee (p_loan_id in loans.loan_id%type) return number is
  v_loan loans%rowtype;
  v_rate tools.hourly_rate%type;
begin
  select * into v_loan from loans where loan_id = p_loan_id;
  select hourly_rate into v_rate from tools where tool_id = v_loan.tool_id;
  return round(v_rate * 8 * (nvl(v_loan.returned_on, v_loan.due_on) - v_loan.lent_on), 2);
end loan_fee;
/

create or replace procedure return_tool (p_loan_id number, p_on date default sysdate) is
begin
  update loans set returned_on = p_on, fee = loan_fee(p_loan_id)
    where loan_id = p_loan_id and returned_on is null;
  if sql%rowcount = 0 then
    raise_application_error(-20001, 'loan ' || p_loan_id || ' is not open');
  end if;
end return_tool;
/

create or replace package workshop_pkg is
  max_days constant pls_integer := 14;
  lent_count pls_integer := 0;
  procedure lend (p_tool_id in number, p_member_id in number, p_days in pls_integer default 7);
  function member_level (p_member_id number) return varchar2;
  function open_loans_of (p_member_id number) return number;
end workshop_pkg;
/

create or replace package body workshop_pkg is
  function is_free (p_tool_id number) return boolean is
    v_status tools.status%type;
  begin
    select status into v_status from tools where tool_id = p_tool_id;
    return v_status = 'IN';
  end is_free;

  procedure lend (p_tool_id in number, p_member_id in number, p_days in pls_integer default 7) is
  begin
    if p_days > max_days then
      raise_application_error(-20003, 'at most ' || max_days || ' days');
    end if;
    if not is_free(p_tool_id) then
      raise_application_error(-20004, 'tool ' || p_tool_id || ' is not available');
    end if;
    insert into loans (tool_id, member_id, lent_on, due_on)
      values (p_tool_id, p_member_id, trunc(sysdate), trunc(sysdate) + p_days);
    update tools set status = 'OUT' where tool_id = p_tool_id;
    lent_count := lent_count + 1;
  end lend;

  function member_level (p_member_id number) return varchar2 is
    v_member members%rowtype;
  begin
    select * into v_member from members where member_id = p_member_id;
    return case v_member.level_code
             when 'M' then 'Master'
             when 'S' then 'Senior'
             else 'Beginner'
           end;
  end member_level;

  function open_loans_of (p_member_id number) return number is
    cursor loans_of (p_member number, p_open char default 'Y') is
      select loan_id, due_on from loans
      where member_id = p_member and (p_open = 'N' or returned_on is null);
    v_count number := 0;
  begin
    for r in loans_of(p_member_id, 'Y') loop
      v_count := v_count + 1;
    end loop;
    return v_count;
  end open_loans_of;
end workshop_pkg;
/

create or replace procedure count_rows (p_table varchar2) is
  v_count number;
begin
  execute immediate 'select count(*) from ' || p_table into v_count;
  dbms_output.put_line(p_table || ': ' || v_count);
end count_rows;
/

create or replace procedure overdue_report is
begin
  for r in (select loan_id from loans where due_on < sysdate and returned_on is null) loop
    notify_member(r.loan_id);
  end loop;
end overdue_report;
/
show errors
