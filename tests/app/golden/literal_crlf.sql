-- The same literal in a script with CR LF line endings keeps them.
create table addresses (id number(2), address varchar2(100));
insert into addresses values (1, 'Flat 4,   
    12 Long Lane
  Old Town  ');
select length(address) as len, length(replace(address, '
', '')) as without_breaks from addresses;
