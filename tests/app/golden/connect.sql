-- args: -D db=<DB>
-- client driver: skip, CONNECT without a password and without a terminal cannot log on to a server
disconnect
connect scott/tiger@&db;
select count(*) as depts from dept;
conn scott@&db
select user from dual;
