-- args: -w 5

create table items (id number(4), price number(5,2), description varchar2(3), note varchar2(30));
insert into items values (1, 123.45, 'ABC', 'a rather long note');
select price, description, note from items;
