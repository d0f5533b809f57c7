// What a view's query tells about changing rows through it: the tables of its FROM clause and,
// for every column of the view, the base column it shows (none for an expression). Oracle's
// rules: DISTINCT, aggregates, analytic functions, GROUP BY, set operators, ROWNUM,
// hierarchical queries, row limits and inline views make a view not modifiable (ORA-01732).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TEngineDatabase;

struct TViewTable
{
    QString Name;  // Oracle name of the table
    QString Alias; // the name the query calls it by (its alias, else its name), upper-case
};

struct TViewColumn
{
    QString Name;   // the view's column, as SQLite's schema has it
    int Table = -1; // index into Tables; -1 for an expression column
    QString BaseColumn; // Oracle name of the base column
};

// "a.x = b.y" in a WHERE or ON condition; a table of -2 stands for a literal or bind.
struct TViewEquality
{
    int LeftTable = -1;
    QString LeftColumn;
    int RightTable = -1;
    QString RightColumn;
};

struct TViewShape
{
    QString Name;
    bool ReadOnly = false;
    bool CheckOption = false;
    QString Query;      // as written
    bool Modifiable = false;
    QList<TViewTable> Tables;
    QList<TViewColumn> Columns;
    QList<TViewEquality> Equalities; // of the conditions joined by AND, for key preservation

    // The column of that (upper-case) name; null when the view has none.
    const TViewColumn* Column(const QString& name) const;
};

// False when name is not a view of the catalog.
bool ReadViewShape(TEngineDatabase& database, const QString& name, TViewShape& shape);

// Oracle's key preservation: every other table of the join is reached, from this one, through
// equalities that cover a primary or unique key of it, so a row of this table is at most one row
// of the view.
bool KeyPreserved(TEngineDatabase& database, const TViewShape& shape, int table);
