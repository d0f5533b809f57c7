-- exit: 1
-- terminal: apps|
-- An install driver: it stops at the first error of a nested script, with status 1.
whenever sqlerror exit failure rollback
set define off
prompt Installing for R&D
set define on
accept owner char default 'APP' prompt 'Schema owner: '
accept tablespace default 'USERS' prompt 'Tablespace [USERS]: '
prompt Owner &owner, tablespace &tablespace
@@install/tables.sql
@@install/broken.sql
prompt never shown
