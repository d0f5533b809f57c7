-- exit: 1
-- Without a terminal a variable without a value fails the command; nothing is deleted.
create table t (name varchar2(10));
insert into t values ('x');
delete from t where name like '%&missing%';
prompt never shown
