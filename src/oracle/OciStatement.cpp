// One statement through the client library: binds by name, execution, the describe of a query's
// columns and their array fetch into define buffers, and the values of the current row.
#include "oracle/OciConnection.h"
#include "oracle/OciNumber.h"
#include "oracle/OracleError.h"
#include "oracle/OracleTypes.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

using namespace oci;

namespace {

// A fetch brings up to this many rows, fewer when the rows are wide.
constexpr int MaxArrayRows = 100;
constexpr int ArrayBytes = 1 << 20;
// The largest text PL/SQL hands back through one variable.
constexpr int PlsqlTextCapacity = 32767;
// Define buffers report their lengths in 16 bits.
constexpr int MaxDefineWidth = 65535;

bool IsPlsql(ub2 statementType)
{
    return statementType == 8 || statementType == 9 || statementType == 10; // BEGIN, DECLARE, CALL
}

void EncodeDate(const QDate& date, const QTime& time, unsigned char* out)
{
    out[0] = static_cast<unsigned char>(date.year() / 100 + 100);
    out[1] = static_cast<unsigned char>(date.year() % 100 + 100);
    out[2] = static_cast<unsigned char>(date.month());
    out[3] = static_cast<unsigned char>(date.day());
    out[4] = static_cast<unsigned char>(time.hour() + 1);
    out[5] = static_cast<unsigned char>(time.minute() + 1);
    out[6] = static_cast<unsigned char>(time.second() + 1);
}

TOracleValue DecodeDate(const unsigned char* in)
{
    const QDate date((in[0] - 100) * 100 + (in[1] - 100), in[2], in[3]);
    return TOracleValue(date, QTime(in[4] - 1, in[5] - 1, in[6] - 1));
}

// One bound variable: its buffer, null indicator and length stay put until the call returns.
struct TBind
{
    QString Key;
    int Type = otString;
    ub2 Dty = SqltChr;
    QByteArray Data;
    sb2 Indicator = 0;
    ub2 Length = 0;
    bool HasLength = true;
    OCIBind* Handle = nullptr;
    // A REF CURSOR's statement handle, which the call fills; freed here unless handed on.
    OCIStmt* Cursor = nullptr;
    const TOciLibrary* Api = nullptr;
    TBind() = default;
    TBind(const TBind&) = delete;
    TBind& operator=(const TBind&) = delete;
    ~TBind()
    {
        if (Cursor)
            Api->HandleFree(Cursor, HtypeStmt);
    }
};

void FillBind(TBind& bind, const TOracleVariable& variable, bool plsql)
{
    const TOracleValue& value = variable.Value;
    bind.Indicator = value.IsNull() ? -1 : 0;
    switch (bind.Type) {
    case otInteger: {
        const qint64 number = value.ToInt64();
        bind.Dty = SqltInt;
        bind.Data = QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
        break;
    }
    case otFloat: {
        const double number = value.ToDouble();
        bind.Dty = SqltFlt;
        bind.Data = QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
        break;
    }
    case otDate:
    case otTimestamp: {
        bind.Dty = SqltDat;
        bind.Data = QByteArray(7, '\0');
        const QDateTime date = value.ToDateTime();
        if (date.isValid())
            EncodeDate(date.date(), date.time(), reinterpret_cast<unsigned char*>(bind.Data.data()));
        else
            bind.Indicator = -1;
        break;
    }
    default: {
        const bool binary = bind.Type == otRaw || bind.Type == otLongRaw || bind.Type == otBlob;
        const QByteArray bytes = binary ? value.ToBytes() : value.ToString().toUtf8();
        // Out-values of PL/SQL need room, as much as a sized variable was declared with (so the
        // server refuses a longer text, a character taking up to four bytes); a statement's
        // in-value is bound at its own size, since a wider buffer would make the server treat
        // the value as a LONG.
        const int room = variable.Size > 0 ? variable.Size * (variable.SizeInCharacters ? 4 : 1) : PlsqlTextCapacity;
        const qsizetype capacity = std::max<qsizetype>(bytes.size(), plsql ? room : 1);
        bind.Data = bytes;
        bind.Data.resize(capacity);
        bind.HasLength = capacity <= MaxDefineWidth;
        bind.Length = ub2(bind.HasLength ? bytes.size() : 0);
        if (binary)
            bind.Dty = capacity > PlsqlTextCapacity ? SqltLbi : SqltBin;
        else
            bind.Dty = capacity > PlsqlTextCapacity ? SqltLng : SqltChr;
        break;
    }
    }
}

TOracleValue BoundValue(const TBind& bind)
{
    if (bind.Indicator == -1)
        return {};
    switch (bind.Dty) {
    case SqltInt: {
        qint64 number = 0;
        std::memcpy(&number, bind.Data.constData(), sizeof number);
        return number;
    }
    case SqltFlt: {
        double number = 0;
        std::memcpy(&number, bind.Data.constData(), sizeof number);
        return number;
    }
    case SqltDat:
        return DecodeDate(reinterpret_cast<const unsigned char*>(bind.Data.constData()));
    case SqltBin:
    case SqltLbi:
        return bind.Data.left(bind.Length);
    default:
        return QString::fromUtf8(bind.Data.constData(), bind.HasLength ? bind.Length : bind.Data.size());
    }
}

// The names of the statement's bind variables, each once, as the server parsed them.
QStringList BindNames(TOciConnection& c, OCIStmt* statement, const QByteArray& sql)
{
    constexpr ub4 batch = 64;
    OraText* names[batch];
    ub1 nameLengths[batch];
    OraText* indicatorNames[batch];
    ub1 indicatorLengths[batch];
    ub1 duplicates[batch];
    OCIBind* handles[batch];
    QStringList result;
    for (ub4 start = 1;;) {
        sb4 found = 0;
        const sword status = c.Api().StmtGetBindInfo(statement, c.Err, batch, start, &found, names, nameLengths,
                                                     indicatorNames, indicatorLengths, duplicates, handles);
        if (status == NoData)
            return result;
        c.Check(status, statement, sql);
        const ub4 total = ub4(found < 0 ? -found : found);
        const ub4 returned = std::min(batch, total - (start - 1));
        for (ub4 i = 0; i < returned; ++i)
            if (!duplicates[i])
                result << QString::fromUtf8(reinterpret_cast<const char*>(names[i]), nameLengths[i]);
        start += returned;
        if (found >= 0 || start > total)
            return result;
    }
}

// One column of a query: its define buffers for a whole array of rows.
struct TColumn
{
    ub2 Dty = SqltChr;
    sb4 Width = 0;
    ub4 DescriptorType = 0; // LOB and TIMESTAMP columns are fetched through descriptors
    QByteArray Data;
    std::vector<sb2> Indicators;
    std::vector<ub2> Lengths;
    std::vector<ub2> Codes;
    std::vector<void*> Descriptors;
};

class TOciCursor : public TOracleCursor
{
public:
    // allocated: a REF CURSOR's handle, freed rather than released to the statement cache.
    TOciCursor(TOciConnection& connection, OCIStmt* statement, QByteArray sql, bool allocated = false)
        : C(connection), Statement(statement), Sql(std::move(sql)), Allocated(allocated)
    {
    }

    ~TOciCursor() override
    {
        // Closing the connection freed every handle and descriptor made from its environment.
        if (!C.Env)
            return;
        for (TColumn& column : Columns)
            for (void* descriptor : column.Descriptors)
                C.Api().DescriptorFree(descriptor, column.DescriptorType);
        if (Allocated)
            C.Api().HandleFree(Statement, HtypeStmt);
        else
            C.Api().StmtRelease(Statement, C.Err, nullptr, 0, Default);
    }

    ub2 StatementType() const { return Type; }

    void ReadStatementType()
    {
        C.Check(C.Api().AttrGet(Statement, HtypeStmt, &Type, nullptr, AttrStmtType, C.Err), Statement, Sql);
    }

    void Executed()
    {
        if (Type != StmtSelect) {
            ub4 count = 0;
            C.Check(C.Api().AttrGet(Statement, HtypeStmt, &count, nullptr, AttrRowCount, C.Err), Statement, Sql);
            Processed = count;
            if (Type == StmtInsert && count > 0)
                ReadRowId();
            return;
        }
        Describe();
        Define();
        Fetch();
    }

    int FieldCount() const override { return int(Fields.size()); }
    const TOracleFieldInfo& Field(int index) const override { return Fields[index]; }
    bool Eof() const override { return Row >= RowsInBatch; }

    void Next() override
    {
        if (Eof())
            return;
        ++Processed;
        if (++Row < RowsInBatch || Exhausted)
            return;
        Fetch();
    }

    TOracleValue Value(int index) const override;
    qint64 RowsProcessed() const override { return Processed; }
    QString RowId() const override { return LastRowId; }

private:
    void ReadRowId();
    void Describe();
    void Define();
    void Fetch();
    QString ReadClob(OCILobLocator* locator) const;
    QByteArray ReadBlob(OCILobLocator* locator) const;
    TOracleValue ReadTimestamp(OCIDateTime* stamp) const;

    TOciConnection& C;
    OCIStmt* Statement;
    bool Allocated;
    ub2 Type = 0;
    QByteArray Sql;
    QList<TOracleFieldInfo> Fields;
    std::vector<TColumn> Columns;
    ub4 ArrayRows = 1;
    ub4 RowsInBatch = 0;
    ub4 Row = 0;
    bool Exhausted = false;
    qint64 Processed = 0;
    QString LastRowId;
};

void TOciCursor::ReadRowId()
{
    void* rowid = nullptr;
    C.Check(C.Api().DescriptorAlloc(C.Env, &rowid, DtypeRowid, 0, nullptr));
    QByteArray text(64, '\0');
    ub2 length = ub2(text.size());
    sword status = C.Api().AttrGet(Statement, HtypeStmt, rowid, nullptr, AttrRowid, C.Err);
    if (status == Success)
        status = C.Api().RowidToChar(static_cast<OCIRowid*>(rowid), reinterpret_cast<OraText*>(text.data()), &length,
                                     C.Err);
    C.Api().DescriptorFree(rowid, DtypeRowid);
    C.Check(status);
    LastRowId = QString::fromLatin1(text.constData(), length);
}

void TOciCursor::Describe()
{
    const TOciLibrary& api = C.Api();
    ub4 count = 0;
    C.Check(api.AttrGet(Statement, HtypeStmt, &count, nullptr, AttrParamCount, C.Err), Statement, Sql);
    for (ub4 position = 1; position <= count; ++position) {
        void* param = nullptr;
        C.Check(api.ParamGet(Statement, HtypeStmt, C.Err, &param, position), Statement, Sql);
        ub2 dataType = 0;
        OraText* name = nullptr;
        ub4 nameLength = 0;
        sb2 precision = 0;
        sb1 scale = 0;
        ub2 size = 0;
        ub1 charUsed = 0;
        ub2 charSize = 0;
        sword status = api.AttrGet(param, DtypeParam, &dataType, nullptr, AttrDataType, C.Err);
        if (status == Success)
            status = api.AttrGet(param, DtypeParam, &name, &nameLength, AttrName, C.Err);
        if (status == Success)
            status = api.AttrGet(param, DtypeParam, &precision, nullptr, AttrPrecision, C.Err);
        if (status == Success)
            status = api.AttrGet(param, DtypeParam, &scale, nullptr, AttrScale, C.Err);
        if (status == Success)
            status = api.AttrGet(param, DtypeParam, &size, nullptr, AttrDataSize, C.Err);
        if (status == Success)
            status = api.AttrGet(param, DtypeParam, &charUsed, nullptr, AttrCharUsed, C.Err);
        if (status == Success)
            status = api.AttrGet(param, DtypeParam, &charSize, nullptr, AttrCharSize, C.Err);
        TOracleFieldInfo field;
        if (status == Success)
            field.Name = QString::fromUtf8(reinterpret_cast<const char*>(name), nameLength);
        api.DescriptorFree(param, DtypeParam);
        C.Check(status, Statement, Sql);

        TColumn column;
        field.Precision = precision;
        // An unconstrained NUMBER reports the scale -127.
        field.Scale = scale == -127 ? 0 : scale;
        field.Size = charUsed ? charSize : size;
        switch (dataType) {
        case SqltNum:
            field.Type = scale == 0 && precision >= 1 && precision <= 9 ? otInteger : otFloat;
            column.Dty = SqltVnu;
            column.Width = 22;
            break;
        case SqltFlt:
        case SqltBfloat:
        case SqltBdouble:
        case SqltIbfloat:
        case SqltIbdouble:
            field.Type = otFloat;
            column.Dty = SqltBdouble;
            column.Width = sizeof(double);
            break;
        case SqltDat:
            field.Type = otDate;
            column.Dty = SqltDat;
            column.Width = 7;
            break;
        case TypeTimestamp:
        case TypeTimestampTz:
        case TypeTimestampLtz:
        case SqltTimestamp:
        case SqltTimestampTz:
        case SqltTimestampLtz:
            field.Type = otTimestamp;
            column.Dty = SqltTimestamp;
            column.DescriptorType = DtypeTimestamp;
            break;
        case SqltClob:
            field.Type = otClob;
            column.Dty = SqltClob;
            column.DescriptorType = DtypeLob;
            break;
        case SqltBlob:
            field.Type = otBlob;
            column.Dty = SqltBlob;
            column.DescriptorType = DtypeLob;
            break;
        case SqltBin:
            field.Type = otRaw;
            column.Dty = SqltBin;
            column.Width = std::max<int>(size, 1);
            break;
        case SqltLbi:
            field.Type = otLongRaw;
            column.Dty = SqltLbi;
            column.Width = MaxDefineWidth;
            break;
        case SqltLng:
            field.Type = otLong;
            column.Dty = SqltLng;
            column.Width = MaxDefineWidth;
            break;
        default:
            // VARCHAR2, CHAR, ROWID and whatever else the server can render as text. A
            // character may take up to four bytes once converted to AL32UTF8.
            field.Type = otString;
            column.Dty = SqltChr;
            column.Width = std::clamp(4 * std::max<int>(size, charSize), 4, MaxDefineWidth);
            break;
        }
        if (column.DescriptorType)
            column.Width = sizeof(void*);
        Fields.append(field);
        Columns.push_back(std::move(column));
    }
}

void TOciCursor::Define()
{
    qsizetype rowBytes = 0;
    for (const TColumn& column : Columns)
        rowBytes += column.Width + 8;
    ArrayRows = ub4(std::clamp<qsizetype>(ArrayBytes / std::max<qsizetype>(rowBytes, 1), 1, MaxArrayRows));
    const TOciLibrary& api = C.Api();
    for (size_t i = 0; i < Columns.size(); ++i) {
        TColumn& column = Columns[i];
        column.Indicators.assign(ArrayRows, 0);
        column.Lengths.assign(ArrayRows, 0);
        column.Codes.assign(ArrayRows, 0);
        column.Data = QByteArray(qsizetype(column.Width) * ArrayRows, '\0');
        if (column.DescriptorType) {
            column.Descriptors.assign(ArrayRows, nullptr);
            for (void*& descriptor : column.Descriptors)
                C.Check(api.DescriptorAlloc(C.Env, &descriptor, column.DescriptorType, 0, nullptr));
            std::memcpy(column.Data.data(), column.Descriptors.data(), sizeof(void*) * ArrayRows);
        }
        OCIDefine* define = nullptr;
        C.Check(api.DefineByPos(Statement, &define, C.Err, ub4(i + 1), column.Data.data(), column.Width, column.Dty,
                                column.Indicators.data(), column.Lengths.data(), column.Codes.data(), Default),
                Statement, Sql);
    }
}

void TOciCursor::Fetch()
{
    const sword status = C.Api().StmtFetch2(Statement, C.Err, ArrayRows, FetchNext, 0, Default);
    if (status != NoData)
        C.Check(status, Statement, Sql);
    ub4 fetched = 0;
    C.Check(C.Api().AttrGet(Statement, HtypeStmt, &fetched, nullptr, AttrRowsFetched, C.Err), Statement, Sql);
    Exhausted = status == NoData || fetched < ArrayRows;
    RowsInBatch = fetched;
    Row = 0;
    for (const TColumn& column : Columns)
        for (ub4 r = 0; r < fetched; ++r)
            if (column.Codes[r] == 1406)
                throw TOracleError::Make(1406, QStringLiteral("fetched column value was truncated"));
}

TOracleValue TOciCursor::Value(int index) const
{
    if (Eof() || index < 0 || index >= int(Columns.size()))
        return {};
    const TColumn& column = Columns[size_t(index)];
    if (column.Indicators[Row] == -1)
        return {};
    const char* cell = column.Data.constData() + qsizetype(column.Width) * Row;
    const auto bytes = reinterpret_cast<const unsigned char*>(cell);
    switch (column.Dty) {
    case SqltVnu:
        return DecodeVarnum(bytes);
    case SqltBdouble: {
        double number = 0;
        std::memcpy(&number, cell, sizeof number);
        return number;
    }
    case SqltDat:
        return DecodeDate(bytes);
    case SqltTimestamp:
        return ReadTimestamp(static_cast<OCIDateTime*>(column.Descriptors[Row]));
    case SqltClob:
        return ReadClob(static_cast<OCILobLocator*>(column.Descriptors[Row]));
    case SqltBlob:
        return ReadBlob(static_cast<OCILobLocator*>(column.Descriptors[Row]));
    case SqltBin:
    case SqltLbi:
        return QByteArray(cell, column.Lengths[Row]);
    default:
        return QString::fromUtf8(cell, column.Lengths[Row]);
    }
}

TOracleValue TOciCursor::ReadTimestamp(OCIDateTime* stamp) const
{
    sb2 year = 0;
    ub1 month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ub4 nanoseconds = 0;
    C.Check(C.Api().DateTimeGetDate(C.Env, C.Err, stamp, &year, &month, &day));
    C.Check(C.Api().DateTimeGetTime(C.Env, C.Err, stamp, &hour, &minute, &second, &nanoseconds));
    return TOracleValue(QDate(year, month, day), QTime(hour, minute, second, int(nanoseconds / 1000000)));
}

// A CLOB is read whole in one piece: its length in characters bounds its UTF-8 bytes.
QString TOciCursor::ReadClob(OCILobLocator* locator) const
{
    oraub8 characters = 0;
    C.Check(C.Api().LobGetLength2(C.Svc, C.Err, locator, &characters));
    if (characters == 0)
        return QString();
    QByteArray buffer(qsizetype(characters) * 4, '\0');
    oraub8 byteAmount = 0;
    oraub8 charAmount = characters;
    C.Check(C.Api().LobRead2(C.Svc, C.Err, locator, &byteAmount, &charAmount, 1, buffer.data(), oraub8(buffer.size()),
                             OnePiece, nullptr, nullptr, 0, CharsetImplicit));
    return QString::fromUtf8(buffer.constData(), qsizetype(byteAmount));
}

QByteArray TOciCursor::ReadBlob(OCILobLocator* locator) const
{
    oraub8 length = 0;
    C.Check(C.Api().LobGetLength2(C.Svc, C.Err, locator, &length));
    QByteArray buffer(qsizetype(length), '\0');
    if (length == 0)
        return buffer;
    oraub8 byteAmount = length;
    C.Check(C.Api().LobRead2(C.Svc, C.Err, locator, &byteAmount, nullptr, 1, buffer.data(), length, OnePiece, nullptr,
                             nullptr, 0, 0));
    buffer.truncate(qsizetype(byteAmount));
    return buffer;
}

} // namespace

std::unique_ptr<TOracleCursor> ExecuteOciStatement(TOciConnection& c, const QString& sql, TOracleVariables& variables)
{
    const TOciLibrary& api = c.Api();
    const QByteArray text = sql.toUtf8();
    OCIStmt* statement = nullptr;
    c.Check(api.StmtPrepare2(c.Svc, &statement, c.Err, reinterpret_cast<const OraText*>(text.constData()),
                             ub4(text.size()), nullptr, 0, NativeSyntax, Default));
    // The cursor owns the statement from here on and releases it however this ends.
    auto cursor = std::make_unique<TOciCursor>(c, statement, text);
    cursor->ReadStatementType();
    const ub2 type = cursor->StatementType();

    std::deque<TBind> binds;
    for (const QString& name : BindNames(c, statement, text)) {
        const auto variable = variables.constFind(name.toUpper());
        // A name without a variable stays unbound, and the server reports it.
        if (variable == variables.cend())
            continue;
        TBind& bind = binds.emplace_back();
        bind.Key = variable.key();
        bind.Type = variable->Type;
        const QByteArray placeholder = ':' + name.toUtf8();
        if (bind.Type == otCursor) {
            // A REF CURSOR is bound as a statement handle that the call opens.
            bind.Api = &api;
            c.Check(api.HandleAlloc(c.Env, reinterpret_cast<void**>(&bind.Cursor), HtypeStmt, 0, nullptr));
            bind.Dty = SqltRset;
            c.Check(api.BindByName(statement, &bind.Handle, c.Err, reinterpret_cast<const OraText*>(placeholder.constData()),
                                   sb4(placeholder.size()), &bind.Cursor, 0, SqltRset, &bind.Indicator, nullptr, nullptr, 0,
                                   nullptr, Default),
                    statement, text);
            continue;
        }
        FillBind(bind, *variable, IsPlsql(type));
        c.Check(api.BindByName(statement, &bind.Handle, c.Err, reinterpret_cast<const OraText*>(placeholder.constData()),
                               sb4(placeholder.size()), bind.Data.data(), sb4(bind.Data.size()), bind.Dty,
                               &bind.Indicator, bind.HasLength ? &bind.Length : nullptr, nullptr, 0, nullptr, Default),
                statement, text);
    }
    c.Check(api.StmtExecute(c.Svc, statement, c.Err, type == StmtSelect ? 0 : 1, 0, nullptr, nullptr, Default),
            statement, text);
    if (IsPlsql(type))
        for (TBind& bind : binds) {
            if (bind.Cursor) {
                variables[bind.Key].Value = bind.Indicator == -1 ? TOracleValue() : c.KeepRefCursor(std::exchange(bind.Cursor, nullptr));
                continue;
            }
            variables[bind.Key].Value = BoundValue(bind);
        }
    cursor->Executed();
    return cursor;
}

std::unique_ptr<TOracleCursor> OpenOciRefCursor(TOciConnection& c, OCIStmt* statement)
{
    auto cursor = std::make_unique<TOciCursor>(c, statement, QByteArray(), true);
    cursor->ReadStatementType();
    cursor->Executed();
    return cursor;
}
