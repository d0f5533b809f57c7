// One SQL statement or PL/SQL block on a session: its text, bind variables, execution, and the
// streamed rows of its result, read one row at a time.
#pragma once

#include "oracle/OracleDriver.h"
#include "oracle/OracleTypes.h"
#include "oracle/OracleValue.h"

#include <QString>

#include <memory>

class TOracleSession;

class TOracleQuery
{
public:
    explicit TOracleQuery(TOracleSession* session = nullptr);
    ~TOracleQuery();
    TOracleQuery(const TOracleQuery&) = delete;
    TOracleQuery& operator=(const TOracleQuery&) = delete;

    TOracleSession* Session() const { return OwnerSession; }
    void SetSession(TOracleSession* session);

    QString SQL() const { return Text; }
    void SetSQL(const QString& sql); // closes a pending result

    // Bind variables by name, with or without the leading colon, case-insensitive.
    // size: the most text a string variable holds (bytes, or characters); 0 for no bound.
    void DeclareVariable(const QString& name, TOracleType type, int size = 0, bool sizeInCharacters = false);
    void SetVariable(const QString& name, const TOracleValue& value);
    TOracleValue GetVariable(const QString& name) const;
    int VariableType(const QString& name) const; // 0 for a name without variable
    void DeleteVariables();
    // Takes over the variable of that name from another query: its declaration and its value.
    void TakeVariable(const TOracleQuery& from, const QString& name);

    // Throws TOracleError; the error also stays readable through the Error... calls.
    void Execute();
    // Releases the result early; the next Execute does it anyway.
    void Close();
    // Makes the rows of a REF CURSOR value (a field of the result or a variable of type
    // otCursor) the query's result, as if it had opened them. Throws TOracleError.
    void OpenCursor(const TOracleValue& value);

    int FieldCount() const;
    QString FieldName(int index) const;
    int FieldType(int index) const; // TOracleType code
    int FieldPrecision(int index) const;
    int FieldScale(int index) const;
    int FieldSize(int index) const;
    int FieldIndex(const QString& name) const; // -1 when absent
    TOracleValue Field(int index) const;
    TOracleValue Field(const QString& name) const;

    bool Eof() const;
    void Next();
    // Rows changed by DML, or rows fetched so far by a query.
    qint64 RowsProcessed() const;
    // The ROWID of the last row processed (after an INSERT), as text.
    QString RowId() const { return LastRowId; }

    int ErrorCode() const { return LastErrorCode; }
    QString ErrorMessage() const { return LastErrorMessage; }
    int ErrorLine() const { return LastErrorLine; }
    int ErrorPosition() const { return LastErrorColumn; }

private:
    template <class TCall>
    auto Guarded(TCall&& call) const;
    void ClearError() const;
    const TOracleFieldInfo* FieldInfo(int index) const; // null when there is no such field

    TOracleSession* OwnerSession = nullptr;
    QString Text;
    TOracleVariables Variables;
    std::shared_ptr<TOracleConnection> CursorConnection;
    std::unique_ptr<TOracleCursor> Cursor;
    QString LastRowId;
    mutable int LastErrorCode = 0;
    mutable QString LastErrorMessage;
    mutable int LastErrorLine = 0;
    mutable int LastErrorColumn = 0;
};
