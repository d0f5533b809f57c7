-- args: -D db=<DB>
-- terminal: secret
connect scott@&db
select count(*) as depts from dept;
