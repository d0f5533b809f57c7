// Writing the edits of a Run For Update result back to the database: one UPDATE by ROWID per
// changed row, one INSERT per new row, and a DELETE by ROWID for a deleted row, each executed on
// the active tab's session and never committed here: the statements stay in the session's open
// transaction until the user commits or rolls back.
#include "Mediator.h"

#include "execution/GridList.h"
#include "execution/UserDataSource.h"
#include "execution/WriteBackSql.h"
#include "oracle/OracleQuery.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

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
void ExecuteOn(TOracleSession* session, const QString& text, QString* rowId = nullptr)
{
    TOracleQuery query(session);
    query.SetSQL(text);
    query.Execute();
    if (rowId)
        *rowId = query.RowId();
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
    QStringList assignments;
    for (int column : ChangedColumns(source, row))
        assignments << ColumnName(source, column) + "=" + CellLiteral(source, row, column);
    QString quotedRowId = rowId;
    ExecuteOn(ActiveTabSession(), "UPDATE " + sheet->UpdateTable + " SET " + assignments.join(", ")
                                      + " WHERE ROWID='" + quotedRowId.replace('\'', "''") + "'");
    RemoveChangePairs(source, row);
}

void TMediator::InsertRowInDatabase(int row)
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    TUserDataSource& source = *sheet->DataSource;
    QStringList names;
    QStringList values;
    for (int column : ChangedColumns(source, row)) {
        names << ColumnName(source, column);
        values << CellLiteral(source, row, column);
    }
    QString rowId;
    ExecuteOn(ActiveTabSession(),
              "INSERT INTO " + sheet->UpdateTable + " (" + names.join(", ") + ") VALUES (" + values.join(", ") + ")",
              &rowId);
    source.RowStore->Rows[size_t(row)].SetValue(source.ColumnCount(), TOracleValue(rowId));
    RemoveChangePairs(source, row);
}

void TMediator::DeleteRowInDatabase(int row)
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    QString rowId = RowIdText(*sheet->DataSource, row);
    if (rowId.isEmpty())
        return;
    ExecuteOn(ActiveTabSession(), "DELETE " + sheet->UpdateTable + " WHERE ROWID='" + rowId.replace('\'', "''") + "'");
}
