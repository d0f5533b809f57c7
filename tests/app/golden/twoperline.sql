-- exit: 1
-- As in SQL*Plus, a statement ends at a line ending in ";": the statements a line joins reach
-- the database as one text, which it refuses, and the failure counts.
whenever sqlerror continue
create table t (n number(2));
insert into t values (1); insert into t values (2);
insert into t values (3); -- a comment after the last one
select count(*) as rows_in_t from t; select 'a;b' as text from dual;
select 'a;b' as text from dual;
select count(*) as rows_in_t
  from t;
