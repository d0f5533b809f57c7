-- args: -D db=<DB>
disconnect
connect scott/tiger@&db;
select count(*) as depts from dept;
conn scott@&db
select user from dual;
