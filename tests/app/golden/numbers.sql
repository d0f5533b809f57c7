-- Numbers are never shown with digits missing: rounded, in exponent form, or "#".
create table n (plain number, small number(3), money number(5,2));
insert into n values (12345678901, 123, 123.45);
insert into n values (1234567890, -12, 1.5);
insert into n values (3.14159265358979, 5, -99.99);
insert into n values (-12345678901234567890, null, 0);
select plain, small, money from n;
create sequence big_seq;
select max_value from user_sequences where sequence_name = 'BIG_SEQ';
set numwidth 5
select plain from n;
