// Queries: the statement, its variables and its streamed result.
#include "oracle/OracleQuery.h"

#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"

namespace {

QString VariableKey(const QString& name)
{
    const QString trimmed = name.trimmed();
    return (trimmed.startsWith(u':') ? trimmed.mid(1) : trimmed).toUpper();
}

int TypeOfValue(const TOracleValue& value)
{
    switch (value.Kind()) {
    case TOracleValue::Float:
        return otFloat;
    case TOracleValue::Integer:
        return otInteger;
    case TOracleValue::DateTime:
        return otDate;
    case TOracleValue::Binary:
        return otRaw;
    default:
        return otString;
    }
}

// An out-value in the type its variable was declared with.
TOracleValue AsDeclared(const TOracleValue& value, int type)
{
    if (value.IsNull())
        return value;
    switch (type) {
    case otInteger:
        return value.ToInt64();
    case otFloat:
        // A number no double holds stays exact.
        return value.Kind() == TOracleValue::Decimal ? value : TOracleValue(value.ToDouble());
    case otDate:
    case otTimestamp:
        return value.ToDateTime();
    case otString:
    case otLong:
    case otClob:
        return value.ToString();
    default:
        return value;
    }
}

// The session's active connection, its calls locked while this lives.
struct TLockedConnection
{
    std::shared_ptr<TOracleConnection> Connection;
    std::unique_lock<std::recursive_mutex> Lock;
};

TLockedConnection LockedConnection(TOracleSession* session)
{
    if (!session)
        throw TOracleError::Make(TOracleError::NotConnected, QStringLiteral("not connected to ORACLE"));
    TLockedConnection locked{session->ActiveConnection(), {}};
    locked.Lock = session->LockCalls(*locked.Connection);
    return locked;
}

} // namespace

TOracleQuery::TOracleQuery(TOracleSession* session)
    : OwnerSession(session)
{
}

TOracleQuery::~TOracleQuery()
{
    Close();
}

void TOracleQuery::SetSession(TOracleSession* session)
{
    Close();
    OwnerSession = session;
}

void TOracleQuery::SetSQL(const QString& sql)
{
    Close();
    Text = sql;
}

void TOracleQuery::DeclareVariable(const QString& name, TOracleType type, int size, bool sizeInCharacters)
{
    TOracleVariable& variable = Variables[VariableKey(name)];
    variable.Type = type;
    variable.Size = size;
    variable.SizeInCharacters = sizeInCharacters;
}

void TOracleQuery::SetVariable(const QString& name, const TOracleValue& value)
{
    auto it = Variables.find(VariableKey(name));
    if (it == Variables.end())
        it = Variables.insert(VariableKey(name), {TypeOfValue(value), TOracleValue()});
    it->Value = value;
}

TOracleValue TOracleQuery::GetVariable(const QString& name) const
{
    return Variables.value(VariableKey(name)).Value;
}

int TOracleQuery::VariableType(const QString& name) const
{
    return Variables.value(VariableKey(name)).Type;
}

void TOracleQuery::TakeVariable(const TOracleQuery& from, const QString& name)
{
    Variables.insert(VariableKey(name), from.Variables.value(VariableKey(name)));
}

void TOracleQuery::DeleteVariables()
{
    Variables.clear();
}

void TOracleQuery::ClearError() const
{
    LastErrorCode = 0;
    LastErrorMessage.clear();
    LastErrorLine = 0;
    LastErrorColumn = 0;
}

template <class TCall>
auto TOracleQuery::Guarded(TCall&& call) const
{
    try {
        return call();
    } catch (const TOracleError& error) {
        LastErrorCode = error.ErrorCode();
        LastErrorMessage = error.Message();
        LastErrorLine = error.Line();
        LastErrorColumn = error.Column();
        throw;
    }
}

void TOracleQuery::Execute()
{
    Close();
    ClearError();
    LastRowId.clear();
    Guarded([&] {
        const TLockedConnection locked = LockedConnection(OwnerSession);
        Cursor = locked.Connection->Execute(Text, Variables);
        CursorConnection = locked.Connection;
        LastRowId = Cursor->RowId();
        if (!Variables.isEmpty()) // a loop would allocate the table of a statement without any
            for (TOracleVariable& variable : Variables)
                variable.Value = AsDeclared(variable.Value, variable.Type);
        if (OwnerSession->AutoCommit() && Cursor->FieldCount() == 0)
            CursorConnection->Commit();
    });
}

void TOracleQuery::OpenCursor(const TOracleValue& value)
{
    Close();
    ClearError();
    LastRowId.clear();
    Guarded([&] {
        const TLockedConnection locked = LockedConnection(OwnerSession);
        Cursor = locked.Connection->OpenRefCursor(value);
        CursorConnection = locked.Connection;
    });
}

void TOracleQuery::Close()
{
    if (!Cursor)
        return;
    auto lock = OwnerSession ? OwnerSession->LockCalls(*CursorConnection) : std::unique_lock<std::recursive_mutex>();
    Cursor.reset();
    CursorConnection.reset();
}

int TOracleQuery::FieldCount() const
{
    return Cursor ? Cursor->FieldCount() : 0;
}

const TOracleFieldInfo* TOracleQuery::FieldInfo(int index) const
{
    return Cursor && index >= 0 && index < Cursor->FieldCount() ? &Cursor->Field(index) : nullptr;
}

QString TOracleQuery::FieldName(int index) const
{
    const TOracleFieldInfo* field = FieldInfo(index);
    return field ? field->Name : QString();
}

int TOracleQuery::FieldType(int index) const
{
    const TOracleFieldInfo* field = FieldInfo(index);
    return field ? field->Type : 0;
}

int TOracleQuery::FieldPrecision(int index) const
{
    const TOracleFieldInfo* field = FieldInfo(index);
    return field ? field->Precision : 0;
}

int TOracleQuery::FieldScale(int index) const
{
    const TOracleFieldInfo* field = FieldInfo(index);
    return field ? field->Scale : 0;
}

int TOracleQuery::FieldSize(int index) const
{
    const TOracleFieldInfo* field = FieldInfo(index);
    return field ? field->Size : 0;
}

int TOracleQuery::FieldIndex(const QString& name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (Cursor->Field(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TOracleValue TOracleQuery::Field(int index) const
{
    if (!FieldInfo(index))
        return {};
    auto lock = OwnerSession->LockCalls(*CursorConnection);
    return Cursor->Value(index);
}

TOracleValue TOracleQuery::Field(const QString& name) const
{
    return Field(FieldIndex(name));
}

bool TOracleQuery::Eof() const
{
    return !Cursor || Cursor->Eof();
}

void TOracleQuery::Next()
{
    if (!Cursor)
        return;
    Guarded([&] {
        CursorConnection->ThrowIfLost();
        auto lock = OwnerSession->LockCalls(*CursorConnection);
        Cursor->Next();
    });
}

qint64 TOracleQuery::RowsProcessed() const
{
    return Cursor ? Cursor->RowsProcessed() : 0;
}
