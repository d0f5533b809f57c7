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
