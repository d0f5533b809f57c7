insert into settings values ('&owner', 'second');
insert into nosuch values (1);
prompt never shown inside
