-- exit: 1
-- Every statement on a line runs, and the failure of any one counts.
create table t (n number(2)); insert into t values (1); insert into t values (2);
insert into t values (3); -- a comment after the last one
select count(*) as rows_in_t from t; select 'a;b' as text from dual;
insert into t values (4); insert into nosuch values (5); insert into t values (6);
select count(*) as never from t;
