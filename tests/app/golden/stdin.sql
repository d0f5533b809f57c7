-- input: /dev/stdin
-- client driver: skip, with the script on standard input a server password needs a terminal
prompt read from a pipe
select dname from dept where deptno = 10;
