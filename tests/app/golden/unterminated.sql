-- exit: 1
-- A quote the script never closes ends its statement where SQL*Plus would, at the line ending
-- in ";", and fails with ORA-01756; the statements after it run as usual.
whenever sqlerror continue
prompt before
select 'never closed from dual;
select 'after' as word from dual;
prompt still here
