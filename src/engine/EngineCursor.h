// The result of one executed statement, streamed row by row from SQLite: nothing holds more
// than the current row.
#pragma once

#include "engine/EngineValue.h"
#include "engine/sql/StaticTypes.h"

#include <QList>
#include <QSet>
#include <QString>

struct sqlite3_stmt;

struct TEngineColumn
{
    QString Name;
    int Type = 5; // Oracle external type code
    int Precision = 0;
    int Scale = 0;
    int Size = 0;
};

class TEngineDatabase;

class TEngineCursor
{
public:
    // Takes over statement (null for a statement without result), already stepped once;
    // hasRow tells whether that step produced a row. A column without declared type takes its
    // type from columnTypes, the static types of the statement's result columns.
    TEngineCursor(TEngineDatabase* database, sqlite3_stmt* statement, bool hasRow, qint64 changes,
                  const QString& rowId, const QSet<QString>& quotedNames, const QList<TStaticType>& columnTypes = {});
    ~TEngineCursor();
    TEngineCursor(const TEngineCursor&) = delete;
    TEngineCursor& operator=(const TEngineCursor&) = delete;

    int ColumnCount() const { return int(Columns.size()); }
    const TEngineColumn& Column(int index) const { return Columns[index]; }
    bool Eof() const { return !HasRow; }
    // Throws TEngineError.
    void Next();
    TEngineValue Value(int index) const;
    qint64 RowsProcessed() const { return Processed; }
    // The statement is a query of rows: while it fetches, the functions it calls may not change data.
    void MarkQuery() { Query = true; }
    const QString& RowId() const { return LastRowId; }

private:
    void Finish();

    TEngineDatabase* Database;
    sqlite3_stmt* Statement;
    bool HasRow;
    qint64 Processed;
    QString LastRowId;
    QList<TEngineColumn> Columns;
    bool Query = false;
};
