-- exit: 1
-- client driver: skip, the stand-in client library gives an error at a statement's first character no place
-- The workshop sample schema, installed by its driver as shipped: a tool-lending workshop with
-- categories, tools, members, loans and a log of loan events, its code, and a check of its rules.
set echo off
set feedback on
set define on
set verify off
whenever sqlerror exit failure rollback
prompt Installing the WORKSHOP sample schema
define reader = WORKSHOP_READER
accept owner char default 'SCOTT' prompt 'Schema owner [SCOTT]: '
accept ws_tablespace char default 'USERS' prompt 'Tablespace [USERS]: '
accept ws_password char default 'Lathe_2026' prompt 'Password for &reader: ' hide
create user &reader identified by "&ws_password" default tablespace &ws_tablespace quota 10m on &ws_tablespace;
grant create session to &reader;
alter session set nls_date_format = 'DD-MON-YYYY';
alter session set current_schema = &owner;
@@schema/create.sql
@@schema/populate.sql
grant select on tools to &reader;
grant select, insert on loans to &reader;
prompt Compiling the code
@@schema/code.sql
whenever sqlerror continue
@@schema/check.sql
prompt WORKSHOP installed
