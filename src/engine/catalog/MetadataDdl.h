// DBMS_METADATA.GET_DDL for the objects of an embedded file: the CREATE statement of a table
// (with its constraints), view, index, sequence, synonym, trigger or stored unit, laid out as
// Oracle lays it out with the segment attributes left out (the engine keeps no storage), and
// read from the same dictionary views a user can query.
#pragma once

#include <QString>

class TEngineDatabase;
struct sqlite3;

// The DDL of the object; throws ORA-31603 when there is no such object in schema and ORA-31600
// for a type GET_DDL does not know. schema empty: the user's.
QString ObjectDdl(TEngineDatabase& database, const QString& objectType, const QString& name, const QString& schema);

// DBMS_METADATA.GET_DDL(object_type, name [, schema]) as an SQL function.
void RegisterMetadataFunctions(sqlite3* db, TEngineDatabase* database);
