-- exit: 1
-- client driver: skip, CONNECT without a password cannot log on to a server

disc
conn scott
select count(*) from dept;
disconnect
select 1 from dual;
prompt never shown
