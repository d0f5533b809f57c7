// Writing the edits of a Run For Update result back to the database: one UPDATE per changed
// row, one INSERT per new row, and a DELETE for a deleted row, each executed on the active tab's
// session and never committed here: the statements stay in the session's open transaction until
// the user commits or rolls back. An UPDATE or DELETE finds its row by ROWID and by the values
// the grid read from the table's columns, so a row another session changed or deleted (whose
// ROWID may since belong to a new row) is never touched: no row processed is reported as an
// error and the row stays pending.
#include "Mediator.h"

#include "execution/GridList.h"
#include "execution/UserDataSource.h"
#include "execution/WriteBackSql.h"
#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QHash>

namespace {

// The columns of a row's change pairs, in the order they were first edited.
QList<int> ChangedColumns(const TUserDataSource& source, int row)
{
    QList<int> columns;
    for (qsizetype i = 0; i + 1 < source.ChangedCells.size(); i += 2)
        if (source.ChangedCells[i] == row)
            columns << source.ChangedCells[i + 1];
    return columns;
}

void RemoveChangePairs(TUserDataSource& source, int row)
{
    QList<int> kept;
    for (qsizetype i = 0; i + 1 < source.ChangedCells.size(); i += 2)
        if (source.ChangedCells[i] != row)
            kept << source.ChangedCells[i] << source.ChangedCells[i + 1];
    source.ChangedCells = kept;
}

QString CellLiteral(const TUserDataSource& source, int row, int column)
{
    return WriteBackLiteral(source.GetCellValue(row, column), source.ColumnTypes[size_t(column)]);
}

QString ColumnName(const TUserDataSource& source, int column)
{
    return WriteBackColumnName(source.ColumnNames[size_t(column)]);
}

// Executes one generated statement on the session; the database's error goes to the caller.
// Gives the rows it processed.
qint64 ExecuteOn(TOracleSession* session, const QString& text, QString* rowId = nullptr)
{
    TOracleQuery query(session);
    query.SetSQL(text);
    query.Execute();
    if (rowId)
        *rowId = query.RowId();
    return query.RowsProcessed();
}

// The columns of the table itself, by name, with their type codes: a column of the grid that
// the table does not have (an expression, an alias) is neither compared nor read back.
QHash<QString, int> TableColumns(TOracleSession* session, const QString& table)
{
    TOracleQuery query(session);
    query.SetSQL("SELECT * FROM " + table + " WHERE 1=0");
    query.Execute();
    QHash<QString, int> columns;
    for (int i = 0; i < query.FieldCount(); ++i)
        columns.insert(query.FieldName(i), query.FieldType(i));
    return columns;
}

// The grid columns that are columns of the table, in grid order.
QList<int> TableColumnsOfGrid(const TUserDataSource& source, const QHash<QString, int>& tableColumns)
{
    QList<int> columns;
    for (int column = 0; column < source.ColumnCount(); ++column)
        if (tableColumns.contains(source.ColumnNames[size_t(column)]))
            columns << column;
    return columns;
}

// The value a cell had when the row was read: the saved one of an edited cell.
TOracleValue AsRead(const TUserDataSource& source, int row, int column)
{
    return source.IsCellChanged(row, column) ? source.RowStore->Rows[size_t(row)].SavedValue(column).Value()
                                             : source.GetCellValue(row, column);
}

// " WHERE ROWID='...'" and the condition of every compared column on its value as read.
QString RowAsReadCondition(const TUserDataSource& source, int row, const QString& rowId,
                           const QHash<QString, int>& tableColumns)
{
    QString quotedRowId = rowId;
    QString text = " WHERE ROWID='" + quotedRowId.replace('\'', "''") + "'";
    for (int column : TableColumnsOfGrid(source, tableColumns)) {
        const QString condition = WriteBackCondition(ColumnName(source, column), AsRead(source, row, column),
                                                     tableColumns.value(source.ColumnNames[size_t(column)]));
        if (!condition.isEmpty())
            text += " AND " + condition;
    }
    return text;
}

TOracleError RowChangedError()
{
    return TOracleError(0, "The row was changed or deleted by another session since it was read. "
                           "Run the query again to see the current rows.");
}

// Reads the table's columns of a row just written back into the grid, so the row shows what
// the table now holds (defaults, rounding to the column's scale, blank-padding, triggers) and a
// later edit of it compares against that.
void ReadRowBack(TOracleSession* session, TUserDataSource& source, int row, const QString& table,
                 const QString& rowId, const QHash<QString, int>& tableColumns)
{
    const QList<int> columns = TableColumnsOfGrid(source, tableColumns);
    if (columns.isEmpty())
        return;
    QStringList names;
    for (int column : columns)
        names << ColumnName(source, column);
    QString quotedRowId = rowId;
    TOracleQuery query(session);
    query.SetSQL("SELECT " + names.join(", ") + " FROM " + table + " WHERE ROWID='" + quotedRowId.replace('\'', "''") + "'");
    query.Execute();
    if (query.Eof())
        return;
    ResultRow& target = source.RowStore->Rows[size_t(row)];
    for (int i = 0; i < columns.size(); ++i)
        target.SetValue(columns[i], query.Field(i));
}

// The ROWID the grid shows a row was read with; empty for a row not yet in the database.
QString RowIdText(const TUserDataSource& source, int row)
{
    const TCellValue cell = source.RowIdCell(row);
    return cell.IsAssigned() && !cell.Value().IsNull() ? cell.Value().ToString() : QString();
}

}

TOracleSession* TMediator::ActiveTabSession() const
{
    const TMyTabSheet* sheet = Pages->ActiveSheet();
    return sheet && sheet->TabSession ? sheet->TabSession : MainSession();
}

void TMediator::WriteBackRow(int row)
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    TUserDataSource& source = *sheet->DataSource;
    const QString rowId = RowIdText(source, row);
    if (rowId.isEmpty()) {
        InsertRowInDatabase(row);
        return;
    }
    TOracleSession* session = ActiveTabSession();
    const QHash<QString, int> tableColumns = TableColumns(session, sheet->UpdateTable);
    QStringList assignments;
    for (int column : ChangedColumns(source, row))
        assignments << ColumnName(source, column) + "=" + CellLiteral(source, row, column);
    const QString text = "UPDATE " + sheet->UpdateTable + " SET " + assignments.join(", ")
                         + RowAsReadCondition(source, row, rowId, tableColumns);
    if (ExecuteOn(session, text) == 0)
        throw RowChangedError();
    RemoveChangePairs(source, row);
    ReadRowBack(session, source, row, sheet->UpdateTable, rowId, tableColumns);
}

void TMediator::InsertRowInDatabase(int row)
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    TUserDataSource& source = *sheet->DataSource;
    TOracleSession* session = ActiveTabSession();
    QStringList names;
    QStringList values;
    for (int column : ChangedColumns(source, row)) {
        names << ColumnName(source, column);
        values << CellLiteral(source, row, column);
    }
    QString rowId;
    ExecuteOn(session, "INSERT INTO " + sheet->UpdateTable + " (" + names.join(", ") + ") VALUES (" + values.join(", ") + ")",
              &rowId);
    source.RowStore->Rows[size_t(row)].SetValue(source.ColumnCount(), TOracleValue(rowId));
    RemoveChangePairs(source, row);
    ReadRowBack(session, source, row, sheet->UpdateTable, rowId, TableColumns(session, sheet->UpdateTable));
}

void TMediator::DeleteRowInDatabase(int row)
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    TUserDataSource& source = *sheet->DataSource;
    const QString rowId = RowIdText(source, row);
    if (rowId.isEmpty())
        return;
    TOracleSession* session = ActiveTabSession();
    const QHash<QString, int> tableColumns = TableColumns(session, sheet->UpdateTable);
    if (ExecuteOn(session, "DELETE " + sheet->UpdateTable + RowAsReadCondition(source, row, rowId, tableColumns)) == 0)
        throw RowChangedError();
}
