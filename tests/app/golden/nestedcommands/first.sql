set serveroutput on
exec dbms_output.put_line('exec in a nested script')
desc salgrade
@nestedcommands/second.sql
prompt back in the first
