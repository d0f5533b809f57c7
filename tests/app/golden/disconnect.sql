-- exit: 1

disc
conn scott
select count(*) from dept;
disconnect
select 1 from dual;
prompt never shown
