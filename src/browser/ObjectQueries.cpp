#include "browser/ObjectQueries.h"

const QList<TObjectFolder>& ObjectFolders()
{
    static const QList<TObjectFolder> folders = {
        {"Tables", "TABLE"},       {"Views", "VIEW"},         {"Indexes", "INDEX"},
        {"Sequences", "SEQUENCE"}, {"Synonyms", "SYNONYM"},   {"Procedures", "PROCEDURE"},
        {"Functions", "FUNCTION"}, {"Packages", "PACKAGE"},   {"Package Bodies", "PACKAGE BODY"},
        {"Triggers", "TRIGGER"},   {"Types", "TYPE"},
    };
    return folders;
}

TObjectQuery OtherSchemasQuery()
{
    return {"select distinct owner from all_objects where owner <> user order by 1", {}, {}};
}

TObjectQuery FolderCountsQuery(const QString& owner)
{
    return {"select object_type, count(*) from all_objects where owner = :o group by object_type", owner, {}};
}

TObjectQuery FolderQuery(const QString& owner, const QString& objectType)
{
    return {"select object_name, status from all_objects where owner = :o and object_type = :n order by object_name", owner,
            objectType};
}

QList<TObjectQuery> TablePartQueries(const QString& owner, const QString& table)
{
    // Sizes as a user writes them: VARCHAR2(10), NUMBER(7,2); nullability and default after.
    return {
        {"select column_name || ' ' || data_type"
         " || case when data_type in ('VARCHAR2', 'NVARCHAR2', 'CHAR', 'NCHAR') then '(' || char_length || ')'"
         " when data_type = 'RAW' then '(' || data_length || ')'"
         " when data_type = 'NUMBER' and data_precision is not null then '(' || data_precision"
         " || case when data_scale > 0 then ',' || data_scale end || ')' end"
         " || case when nullable = 'N' then ' NOT NULL' else ' NULL' end"
         " || case when data_default is not null then ' DEFAULT ' || trim(data_default) end"
         " from all_tab_columns where owner = :o and table_name = :n order by column_id",
         owner, table},
        {"select c.constraint_name || ' ' || decode(c.constraint_type, 'P', 'PRIMARY KEY', 'U', 'UNIQUE', 'R', 'FOREIGN KEY',"
         " 'C', 'CHECK', c.constraint_type) || nvl2(k.cols, ' (' || k.cols || ')', '')"
         " || case when c.constraint_type = 'R' then ' REFERENCES ' || r.table_name end"
         " || case when c.constraint_type = 'C' then ' ' || c.search_condition end"
         " from all_constraints c"
         " left join (select owner, constraint_name, listagg(column_name, ', ') within group (order by position) cols"
         " from all_cons_columns group by owner, constraint_name) k"
         " on k.owner = c.owner and k.constraint_name = c.constraint_name"
         " left join all_constraints r on r.owner = c.r_owner and r.constraint_name = c.r_constraint_name"
         " where c.owner = :o and c.table_name = :n order by c.constraint_name",
         owner, table},
        {"select i.index_name || ' ' || i.uniqueness || ' (' || listagg(c.column_name, ', ') within group"
         " (order by c.column_position) || ')' from all_indexes i join all_ind_columns c"
         " on c.index_owner = i.owner and c.index_name = i.index_name"
         " where i.table_owner = :o and i.table_name = :n group by i.index_name, i.uniqueness order by i.index_name",
         owner, table},
        {"select trigger_name, status from all_triggers where table_owner = :o and table_name = :n order by trigger_name",
         owner, table},
    };
}
