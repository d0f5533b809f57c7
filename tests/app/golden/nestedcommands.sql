-- exit: 1
-- A nested script carries out EXEC, DESCRIBE and "@" of its own, as the outer script does.
prompt outer
@@nestedcommands/first.sql
prompt outer again
