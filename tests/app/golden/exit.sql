-- exit: 3
create table t (n number(2));
insert into t values (1);
exit 3;
prompt never shown
