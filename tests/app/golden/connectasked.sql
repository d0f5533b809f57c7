-- args: -D db=<DB>
-- terminal: secret
-- client driver: skip, the password typed for CONNECT is not the stand-in's
connect scott@&db
select count(*) as depts from dept;
