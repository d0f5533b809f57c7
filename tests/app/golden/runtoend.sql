-- The same driver with the errors left out runs to its end and keeps its work.
whenever sqlerror exit failure
whenever oserror exit failure
accept owner default 'APP'
@@install/tables.sql
commit;
exit success
