exec dbms_output.put_line('Hello, world');
begin
  dbms_output.put_line('from a block');
  dbms_output.put_line('second line');
end;
/
execute dbms_output.put_line('again')
exec
