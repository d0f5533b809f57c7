set serveroutput on
exec dbms_output.put_line('exec in a nested script')
desc salgrade
-- a comment line goes with the command after it
@nestedcommands/second.sql
prompt back in the first
