// The dictionary queries of the object browser. They name the ALL_ views only, with the owner and
// the object passed as bind variables, so the same text runs on Oracle and on the embedded engine.
#pragma once

#include <QString>
#include <QStringList>

// One folder of a schema: the caption and the ALL_OBJECTS type it lists.
struct TObjectFolder
{
    QString Caption;
    QString ObjectType;
};
const QList<TObjectFolder>& ObjectFolders();

// A query and the values of its bind variables :o (owner) and :n (object name), when it uses them.
struct TObjectQuery
{
    QString Sql;
    QString Owner;
    QString Name;
};

// The other owners that hold objects the user can see.
TObjectQuery OtherSchemasQuery();
// object_type, count(*) for one owner.
TObjectQuery FolderCountsQuery(const QString& owner);
// object_name, status of one type of one owner, by name.
TObjectQuery FolderQuery(const QString& owner, const QString& objectType);
// The four parts of a table or view: columns, constraints, indexes and triggers, each row one
// line of display text in its first field.
QList<TObjectQuery> TablePartQueries(const QString& owner, const QString& table);
