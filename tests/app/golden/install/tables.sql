create table settings (owner varchar2(30), name varchar2(30));
insert into settings values ('&owner', 'first');
set define off
insert into settings values ('x', 'AT&T');
set define on
select owner, name from settings order by name;
