-- exit: 1
whenever sqlerror continue
show errors
create or replace procedure broken is
begin
  nosuch_call;
end;
/
show errors
create or replace procedure fine is
begin
  null;
end;
/
show errors
show errors procedure broken
create or replace force view pending as select * from not_yet;
show errors
create or replace function half (n number) return number is
begin
  return;
end;
/
show errors
