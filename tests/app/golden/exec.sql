create or replace procedure greet (who varchar2) is
begin
  dbms_output.put_line('Hello, ' || who);
end;
/
exec greet('world');
begin
  dbms_output.put_line('from a block');
end;
/
