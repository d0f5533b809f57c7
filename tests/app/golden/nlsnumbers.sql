-- exit: 1
-- The session's decimal character and group separator, in functions and in the rows shown.
whenever sqlerror continue
column g format 999,999.99
alter session set nls_numeric_characters = ',.';
select 1234.5 n, 1234.5 g, to_char(1234.5, 'FM9G999D00') t, to_number('0,25') * 2 x from dual;
alter session set nls_numeric_characters = ',,';
alter session set nls_numeric_characters = '.,';
select 1234.5 n, 1234.5 g, to_char(1234.5, 'FM9G999D00') t, to_number('0.25') * 2 x from dual;
