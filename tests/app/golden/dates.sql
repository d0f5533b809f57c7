-- A date column is as wide as the widest date its format writes.
select ename, hiredate from emp where ename in ('BRENNAN', 'GUPTA') order by ename;
