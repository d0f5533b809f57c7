-- exit: 1

prompt before the error
select ename,
       nosuch
from emp;
prompt never shown
