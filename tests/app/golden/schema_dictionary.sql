-- exit: 1
-- client driver: skip, the stand-in client library gives an error at a statement's first character no place
-- The dictionary queries a DBA tool issues against the workshop schema.
@@schema_install.sql
exec dbms_stats.gather_schema_stats(user)
select table_name, tablespace_name, num_rows, status from user_tables
  where table_name in ('CATEGORIES', 'MEMBERS', 'TOOLS', 'LOANS', 'LOAN_EVENTS') order by table_name;
select owner, table_name from all_tables where owner = user and table_name like 'LOAN%' order by table_name;
select column_name, data_type, data_length, data_precision, data_scale, nullable
  from user_tab_columns where table_name = 'TOOLS' order by column_id;
select column_name, data_type, data_length, data_precision, data_scale, nullable, char_length, char_used
  from user_tab_columns where table_name in ('MEMBERS', 'CATEGORIES') order by table_name, column_id;
select column_name, data_default, identity_column from user_tab_columns where table_name = 'MEMBERS' order by column_id;
select constraint_name, constraint_type, table_name, r_constraint_name, delete_rule, status, search_condition
  from user_constraints where table_name in ('CATEGORIES', 'MEMBERS', 'TOOLS', 'LOANS', 'LOAN_EVENTS')
  and constraint_name not like 'SYS%' order by table_name, constraint_name;
select constraint_name, table_name, column_name, position from user_cons_columns
  where table_name = 'LOANS' order by constraint_name, position;
select index_name, table_name, uniqueness, tablespace_name, status from user_indexes
  where table_name in ('CATEGORIES', 'TOOLS', 'LOANS') order by table_name, index_name;
select index_name, column_name, column_position from user_ind_columns
  where table_name in ('LOANS', 'TOOLS') order by index_name, column_position;
select trigger_name, trigger_type, triggering_event, table_name, when_clause, status from user_triggers
  where table_name in ('LOANS', 'TOOLS') order by trigger_name;
select name, type, line, text from user_source where name = 'LOAN_FEE' and line <= 3 order by line;
select object_name, procedure_name, object_type from user_procedures
  where object_name in ('WORKSHOP_PKG', 'LOAN_FEE', 'RETURN_TOOL') order by object_name, procedure_name;
select object_name, package_name, argument_name, position, data_type, in_out from user_arguments
  where object_name in ('RETURN_TOOL', 'LEND') order by object_name, position;
select table_name, table_type, comments from user_tab_comments where table_name in ('TOOLS', 'LOANS') order by table_name;
select table_name, column_name, comments from user_col_comments where comments is not null order by table_name, column_name;
select name, type, line, position, text from user_errors order by name, sequence;
select sequence_name, min_value, increment_by, cache_size, last_number from user_sequences
  where sequence_name like 'LOAN%' order by sequence_name;
select object_name, object_type, status from user_objects where object_name like 'LOAN%' order by object_name, object_type;
select username from all_users where username = 'WORKSHOP_READER';
select property_name, property_value from database_properties where property_name like 'DEFAULT%' order by 1;
select sys_context('USERENV', 'CURRENT_SCHEMA') cs, sys_context('USERENV', 'SESSION_USER') su,
  sys_context('USERENV', 'NLS_DATE_FORMAT') df from dual;
