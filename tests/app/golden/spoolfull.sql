-- exit: 1
-- A spool file that cannot be written is reported once, and the run counts as failed.
spool /dev/full
select dname from dept order by deptno;
spool off
prompt after the spool
