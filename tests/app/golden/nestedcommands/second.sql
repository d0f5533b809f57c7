prompt second level
begin
  dbms_output.put_line('block in the second level');
end;
/
exec nosuch_call
