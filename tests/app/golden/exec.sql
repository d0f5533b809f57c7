-- exit: 1

create or replace procedure greet (who varchar2) is
begin
  dbms_output.put_line('Hello, ' || who);
end;
/
exec greet('world');
exec dbms_output.put_line('straight to the package');
begin
  dbms_output.put_line('from a block');
  dbms_output.put_line('second line');
end;
/
execute greet('again')
exec
exec nosuch_proc(1)
prompt never shown
