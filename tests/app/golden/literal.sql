-- A literal spanning lines reaches the database exactly: its line breaks and the blanks at
-- both ends of its lines.
create table addresses (id number(2), address varchar2(100));
insert into addresses values (1, 'Flat 4,   
    12 Long Lane
  Old Town  ');
select id, length(address) as len, replace(replace(address, ' ', '.'), '
', '|') as shown from addresses;
  select 'indented' as word from dual;
