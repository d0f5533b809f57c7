create table firms (name varchar2(20));
set define off
insert into firms values ('AT&T');
set define on
define co = 'Smith'
set define ^
insert into firms values ('^co & Sons');
set scan off
insert into firms values ('R&D ^co');
set scan on
set define &
select name from firms order by name;
