-- exit: 1
-- A code script as sample-schema installs ship it: a function, a procedure and a trigger over
-- tables with constraints, then a run that shows the trigger's side effect and the error stack.
whenever sqlerror continue
set serveroutput on
create table accounts (id number(6) constraint accounts_pk primary key, owner varchar2(20) not null,
  balance number(10,2) default 0 constraint accounts_balance_ck check (balance >= 0));
create table account_log (account_id number(6) constraint account_log_fk references accounts on delete cascade,
  note varchar2(60));
create or replace function fee (p_amount in number, p_rate number default 0.01) return number is
begin
  case
    when p_amount is null then return 0;
    when p_amount > 1000 then return round(p_amount * p_rate / 2, 2);
    else return round(p_amount * p_rate, 2);
  end case;
end fee;
/
create or replace procedure withdraw (p_id number, p_amount number) is
  a accounts%rowtype;
begin
  select * into a from accounts where id = p_id;
  if a.balance < p_amount + fee(p_amount) then
    raise_application_error(-20010, 'insufficient funds in ' || a.id);
  end if;
  update accounts set balance = balance - p_amount - fee(p_amount) where id = p_id;
end withdraw;
/
create or replace trigger accounts_audit
  after update of balance on accounts for each row
begin
  insert into account_log values (:new.id, 'balance ' || :old.balance || ' -> ' || :new.balance);
end;
/
insert into accounts (id, owner, balance) values (1, 'ann', 500);
insert into accounts (id, owner, balance) values (2, 'bob', 5000);
select id, owner, fee(balance) from accounts order by id;
exec withdraw(1, 100)
exec withdraw(2, 2000)
select account_id, note from account_log order by account_id;
exec withdraw(1, 1000)
declare
  n number;
begin
  execute immediate 'select count(*) from accounts where balance > :1' into n using 100;
  dbms_output.put_line(n || ' accounts above 100');
end;
/
select object_name, object_type, status from user_objects where object_name in ('FEE', 'WITHDRAW', 'ACCOUNTS_AUDIT') order by 1;
select name, type, line from user_source where name = 'FEE' and line <= 2 order by line;
