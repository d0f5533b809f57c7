-- input: /dev/stdin
prompt read from a pipe
select dname from dept where deptno = 10;
