-- exit: 1
prompt outer start
@missing.sql
@@sub/inner.sql;
@nosuchdir/other.sql
@sub\inner.sql
prompt outer end
