spool out
prompt into the file
select dname from dept where deptno = 10;
spool off
prompt not into the file
spool
prompt into spool.txt
spool /no/such/folder/else.txt
spool off
