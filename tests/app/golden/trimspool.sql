set trimspool on
spool trimmed.txt
select dname, loc from dept where deptno = 10;
spool off
