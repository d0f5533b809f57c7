-- Numbers: decimal exactness, division, ROUND, TRUNC, CEIL, FLOOR, MOD and REMAINDER, TO_CHAR and
-- TO_NUMBER formats, NUMBER columns fitting their precision and scale, and how SQL*Plus columns
-- show numbers. Every answer worked out by hand.
column exact format a7
column f1 format a9
column f2 format a5
column f3 format a5
column f4 format a8
column f5 format a4
column f6 format a6
column f7 format a11
select 0.1 + 0.2 as s, case when 0.1 + 0.2 = 0.3 then 'EXACT' else 'INEXACT' end as exact from dual;
select 1 / 3 as third, 10 / 4 as q, -7 / 2 as neg, 1e3 / 8 as big, -1 / 7 as seventh from dual;
select round(2.5) as r1, round(-2.5) as r2, round(1.005, 2) as r3, trunc(-2.7) as t1 from dual;
select round(1234.567, -2) as r4, trunc(1234.567, 1) as t2, ceil(-1.5) as c1, floor(-1.5) as fl from dual;
select mod(11, 4) as m1, mod(-11, 4) as m2, mod(11, -4) as m3, mod(5, 0) as m4, mod(7.5, 2) as m5 from dual;
select remainder(11, 4) as r1, remainder(-11, 4) as r2, remainder(10, 3) as r3, remainder(10, 4) as r4,
       remainder(18, 7) as r5, remainder(7.5, 2) as r6 from dual;
select to_char(1234.5, '9,999.99') as f1, to_char(0.5, '0.00') as f2, to_char(-0.5, '9.99') as f3,
       to_char(1234.5, 'FM9,999.00') as f4, to_char(12, '000') as f5, to_char(123456, '9,999') as f6,
       to_char(6200, '$99,999.99') as f7 from dual;
select 12345678901 as big, 123456789 as nine, 0.000123 as small, 100 * 1.10 as money from dual;
select 1e-10 as tiny, -1e-12 as neg, 1.5e20 as huge from dual;
select sum(sal + nvl(comm, 0)) as total, sum(0.1) as tenths, case when sum(0.1) = 1.4 then 'EXACT' end as exact from emp;
select to_number('1,234.50', '9,999.99') as n1, to_number('-0.75') as n2 from dual;
create table corpus_n (a number(5,2), b number(3));
insert into corpus_n values (123.456, 12.5);
insert into corpus_n values (1.005, -0.5);
select a, b from corpus_n order by a;
drop table corpus_n;
