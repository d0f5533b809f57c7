-- Dates over the demo schema: arithmetic, MONTHS_BETWEEN, ADD_MONTHS at month ends, LAST_DAY,
-- NEXT_DAY, TRUNC and ROUND, TO_CHAR formats and the session's default 'DD-MON-RR'. Every
-- answer worked out by hand.
column plus30 format a10
column a format a10
column b format a10
column c format a10
column last format a10
column next format a10
column tm format a10
column ty format a10
column tq format a10
column tiw format a10
column rm format a10
column ry1 format a10
column ry2 format a10
column long_day format a22
column short_day format a13
column numbers format a8
column clock format a11
column padded format a14
column dflt format a9
column rr49 format a4
column rr50 format a4
column line format a20
select to_char(hiredate + 30, 'YYYY-MM-DD') as plus30, hiredate - to_date('2011-01-01', 'YYYY-MM-DD') as days,
       add_months(hiredate, 1) as next_month
  from emp where empno = 7101;
select months_between(to_date('2024-03-31', 'YYYY-MM-DD'), to_date('2024-02-29', 'YYYY-MM-DD')) as m1,
       months_between(to_date('2024-03-15', 'YYYY-MM-DD'), to_date('2024-01-31', 'YYYY-MM-DD')) as m2,
       round(months_between(date '2024-01-01', hiredate), 2) as m3
  from emp where empno = 7101;
select to_char(add_months(date '2024-01-31', 1), 'YYYY-MM-DD') as a,
       to_char(add_months(date '2024-02-29', 12), 'YYYY-MM-DD') as b,
       to_char(add_months(date '2023-02-28', 1), 'YYYY-MM-DD') as c from dual;
select to_char(last_day(date '2024-02-10'), 'YYYY-MM-DD') as last,
       to_char(next_day(date '2024-02-10', 'MONDAY'), 'YYYY-MM-DD') as next from dual;
select to_char(trunc(date '2024-08-17', 'MM'), 'YYYY-MM-DD') as tm, to_char(trunc(date '2024-08-17', 'YYYY'), 'YYYY-MM-DD') as ty,
       to_char(trunc(date '2024-08-17', 'Q'), 'YYYY-MM-DD') as tq, to_char(trunc(date '2024-08-17', 'IW'), 'YYYY-MM-DD') as tiw
  from dual;
select to_char(round(date '2024-08-17', 'MM'), 'YYYY-MM-DD') as rm, to_char(round(date '2024-06-30', 'YYYY'), 'YYYY-MM-DD') as ry1,
       to_char(round(date '2024-07-01', 'YYYY'), 'YYYY-MM-DD') as ry2 from dual;
select to_char(date '2024-03-05', 'fmDay, DD Month YYYY') as long_day, to_char(date '2024-03-05', 'DY DD-MON-YY') as short_day,
       to_char(date '2024-03-05', 'DDD Q WW') as numbers,
       to_char(to_date('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'HH:MI:SS AM') as clock,
       to_char(date '2024-05-01', 'Month YYYY') as padded from dual;
select to_char(date '2024-03-05') as dflt, to_char(to_date('05-MAR-49', 'DD-MON-RR'), 'YYYY') as rr49,
       to_char(to_date('05-MAR-50', 'DD-MON-RR'), 'YYYY') as rr50 from dual;
select ename || ' ' || hiredate as line from emp where empno = 7473;
select count(*) as n from emp where hiredate between '01-JAN-16' and '31-DEC-18';
select extract(year from hiredate) as yr, count(*) as n from emp where hiredate >= date '2016-01-01'
 group by extract(year from hiredate) order by yr;
select (to_date('2024-03-01 18:00', 'YYYY-MM-DD HH24:MI') - to_date('2024-02-28 06:00', 'YYYY-MM-DD HH24:MI')) * 24 as hours,
       max(hiredate) - min(hiredate) as span from emp;
