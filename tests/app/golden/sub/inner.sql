prompt inner script
select deptno, dname from dept where deptno <= 20 order by deptno;
select * from nosuch;
prompt inner goes on after its error
