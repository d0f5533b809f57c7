// The stand-in's statements: prepare, bind information and binds by name, execution on the
// engine with out-values written back, the describe, defines and array fetch, and the reads of
// LOB, TIMESTAMP and ROWID descriptors.
#include "Standin.h"

#include "engine/functions/DecimalNumber.h"
#include "engine/sql/SqlToken.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

using namespace standin;

namespace {

u16 StatementType(const QString& sql)
{
    const TSqlTokens tokens = TokenizeSql(sql);
    const QString first = tokens.isEmpty() ? QString() : tokens.first().Text.toUpper();
    static const std::pair<const char*, u16> types[] = {{"SELECT", 1}, {"WITH", 1},    {"UPDATE", 2}, {"DELETE", 3},
                                                        {"INSERT", 4}, {"CREATE", 5},  {"DROP", 6},   {"ALTER", 7},
                                                        {"BEGIN", 8},  {"DECLARE", 9}, {"CALL", 10},  {"MERGE", 16}};
    for (const auto& [word, type] : types)
        if (first == QLatin1String(word))
            return type;
    return 0;
}

bool IsPlsql(u16 type)
{
    return type == 8 || type == 9 || type == 10;
}

// The byte offset in the statement's UTF-8 text of a 1-based line and column.
u16 ByteOffset(const QString& sql, int line, int column)
{
    if (line <= 0)
        return 0;
    qsizetype position = 0;
    for (int l = 1; l < line; ++l) {
        const qsizetype next = sql.indexOf(u'\n', position);
        if (next < 0)
            return 0;
        position = next + 1;
    }
    position += std::max(column - 1, 0);
    return u16(std::min<qsizetype>(sql.left(position).toUtf8().size(), 65535));
}

qint64 ReadInteger(const void* data, s32 size)
{
    switch (size) {
    case 1: return *static_cast<const s8*>(data);
    case 2: { s16 v; std::memcpy(&v, data, 2); return v; }
    case 4: { s32 v; std::memcpy(&v, data, 4); return v; }
    case 8: { qint64 v; std::memcpy(&v, data, 8); return v; }
    default: Misuse("OCIStmtExecute", QStringLiteral("an integer bind of %1 bytes").arg(size));
    }
}

TEngineDateTime ReadDate(const u8* d)
{
    return {QDate((d[0] - 100) * 100 + (d[1] - 100), d[2], d[3]), QTime(d[4] - 1, d[5] - 1, d[6] - 1)};
}

void WriteDate(const TEngineDateTime& value, u8* d)
{
    const int year = value.Date.year();
    d[0] = u8(year / 100 + 100);
    d[1] = u8(year % 100 + 100);
    d[2] = u8(value.Date.month());
    d[3] = u8(value.Date.day());
    d[4] = u8(value.Time.hour() + 1);
    d[5] = u8(value.Time.minute() + 1);
    d[6] = u8(value.Time.second() + 1);
}

TEngineValue BoundValue(const Bind& bind)
{
    if (bind.Indicator && *bind.Indicator == -1)
        return {};
    const s32 length = bind.Length ? s32(*bind.Length) : bind.Size;
    if (length > bind.Size)
        Misuse("OCIStmtExecute", QStringLiteral("bind %1 says %2 bytes in a buffer of %3").arg(bind.Name).arg(length).arg(bind.Size));
    const char* data = static_cast<const char*>(bind.Value);
    switch (bind.Type) {
    case kInt:
        return ReadInteger(data, bind.Size);
    case kFlt:
        if (bind.Size == 4) {
            float v;
            std::memcpy(&v, data, 4);
            return double(v);
        } else {
            double v;
            std::memcpy(&v, data, 8);
            return v;
        }
    case kDat:
        return ReadDate(reinterpret_cast<const u8*>(data));
    case kBin:
    case kLbi:
        return QByteArray(data, length);
    default:
        return QString::fromUtf8(data, length);
    }
}

// A NUMBER neither a double nor a 64-bit integer holds comes from the engine as its stored bytes.
std::optional<TExactDecimal> StoredNumberOf(const TEngineValue& value)
{
    const QByteArray* bytes = std::get_if<QByteArray>(&value);
    return bytes ? StoredDecimal(bytes->constData(), int(bytes->size())) : std::nullopt;
}

double NumberOf(const TEngineValue& value)
{
    if (const std::optional<TExactDecimal> stored = StoredNumberOf(value))
        return stored->ToDouble();
    switch (value.index()) {
    case 1: return std::get<double>(value);
    case 2: return double(std::get<qint64>(value));
    case 4: return std::get<QString>(value).toDouble();
    default: return 0;
    }
}

QString TextOf(const TEngineValue& value)
{
    if (const std::optional<TExactDecimal> stored = StoredNumberOf(value))
        return QString::fromStdString(stored->ToText());
    switch (value.index()) {
    case 1: return QString::number(std::get<double>(value), 'g', 15);
    case 2: return QString::number(std::get<qint64>(value));
    case 3: {
        const auto& d = std::get<TEngineDateTime>(value);
        return d.Date.toString(Qt::ISODate) + u' ' + d.Time.toString(QStringLiteral("HH:mm:ss"));
    }
    case 4: return std::get<QString>(value);
    case 5: return QString::fromLatin1(std::get<QByteArray>(value).toHex().toUpper());
    default: return QString();
    }
}

// Writes an out-value of a PL/SQL bind; a text longer than the buffer fails as on a server.
sword WriteBack(Bind& bind, const TEngineValue& value, Err* err)
{
    if (value.index() == 0) {
        if (!bind.Indicator)
            return Fail(err, 1405, QStringLiteral("fetched column value is NULL"));
        *bind.Indicator = -1;
        return kSuccess;
    }
    if (bind.Indicator)
        *bind.Indicator = 0;
    char* data = static_cast<char*>(bind.Value);
    switch (bind.Type) {
    case kInt: {
        const qint64 v = value.index() == 2 ? std::get<qint64>(value) : qint64(NumberOf(value));
        if (bind.Size != 8)
            Misuse("OCIStmtExecute", QStringLiteral("an out integer needs 8 bytes"));
        std::memcpy(data, &v, 8);
        return kSuccess;
    }
    case kFlt: {
        const double v = NumberOf(value);
        if (bind.Size != 8)
            Misuse("OCIStmtExecute", QStringLiteral("an out float needs 8 bytes"));
        std::memcpy(data, &v, 8);
        return kSuccess;
    }
    case kDat: {
        // The engine may hand a computed date out as its text "YYYY-MM-DD HH:MM:SS".
        TEngineDateTime date;
        if (value.index() == 3) {
            date = std::get<TEngineDateTime>(value);
        } else {
            const QDateTime parsed = QDateTime::fromString(TextOf(value).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!parsed.isValid())
                return Fail(err, 932, QStringLiteral("inconsistent datatypes: expected DATE"));
            date = {parsed.date(), parsed.time()};
        }
        WriteDate(date, reinterpret_cast<u8*>(data));
        return kSuccess;
    }
    default: {
        const QByteArray bytes = value.index() == 5 && !StoredNumberOf(value) ? std::get<QByteArray>(value) : TextOf(value).toUtf8();
        if (bytes.size() > bind.Size || (bind.Length == nullptr && bytes.size() != bind.Size))
            return Fail(err, 6502, QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        *bind.Length = u16(bytes.size());
        return kSuccess;
    }
    }
}

// Fills row slot r of a define from the engine's value.
void WriteCell(Define& d, u32 r, const TEngineValue& value)
{
    char* slot = static_cast<char*>(d.Value) + qsizetype(d.Size) * r;
    d.Code[r] = 0;
    if (value.index() == 0) {
        d.Indicator[r] = -1;
        return;
    }
    d.Indicator[r] = 0;
    switch (d.Type) {
    case kVnu:
        if (value.index() == 2)
            WriteVarnum(std::get<qint64>(value), reinterpret_cast<u8*>(slot));
        else
            WriteVarnum(NumberOf(value), reinterpret_cast<u8*>(slot));
        d.Length[r] = 22;
        return;
    case kBdouble: {
        const double v = NumberOf(value);
        std::memcpy(slot, &v, 8);
        d.Length[r] = 8;
        return;
    }
    case kDat:
        WriteDate(std::get<TEngineDateTime>(value), reinterpret_cast<u8*>(slot));
        d.Length[r] = 7;
        return;
    case kTimestampDty: {
        void* handle = nullptr;
        std::memcpy(&handle, slot, sizeof handle);
        Timestamp* stamp = Expect<Timestamp>(handle, kTimestamp, "OCIStmtFetch2(TIMESTAMP define)");
        stamp->Value = std::get<TEngineDateTime>(value);
        stamp->Filled = true;
        return;
    }
    case kClob:
    case kBlob: {
        void* handle = nullptr;
        std::memcpy(&handle, slot, sizeof handle);
        Lob* lob = Expect<Lob>(handle, kLob, "OCIStmtFetch2(LOB define)");
        lob->Filled = true;
        lob->Character = d.Type == kClob;
        if (lob->Character)
            lob->Text = TextOf(value);
        else
            lob->Bytes = value.index() == 5 && !StoredNumberOf(value) ? std::get<QByteArray>(value) : TextOf(value).toUtf8();
        return;
    }
    default: {
        const QByteArray bytes = value.index() == 5 && !StoredNumberOf(value) ? std::get<QByteArray>(value) : TextOf(value).toUtf8();
        const qsizetype length = std::min<qsizetype>(bytes.size(), d.Size);
        std::memcpy(slot, bytes.constData(), size_t(length));
        d.Length[r] = u16(length);
        if (length < bytes.size()) {
            d.Code[r] = 1406;
            d.Indicator[r] = s16(std::min<qsizetype>(bytes.size(), 32767));
        }
        return;
    }
    }
}

bool DefineFits(u16 dty, s32 size, int columnType)
{
    switch (dty) {
    case kVnu: return size >= 22 && (columnType == 3 || columnType == 4);
    case kBdouble: return size == 8 && (columnType == 3 || columnType == 4);
    case kDat: return size == 7 && columnType == 12;
    case kTimestampDty: return size == sizeof(void*) && columnType == 187;
    case kClob: return size == sizeof(void*) && columnType == 112;
    case kBlob: return size == sizeof(void*) && columnType == 113;
    case kChr:
    case kLng:
    case kBin:
    case kLbi: return size > 0;
    default: return false;
    }
}

} // namespace

STANDIN_EXPORT sword OCIStmtPrepare2(void* svcp, void** stmtp, void* errhp, const u8* text, u32 length, const u8* key,
                                     u32 keyLength, u32 language, u32 mode)
{
    TErrUse use(errhp, "OCIStmtPrepare2");
    Svc* svc = Expect<Svc>(svcp, kSvc, "OCIStmtPrepare2");
    ReadySession(svc, "OCIStmtPrepare2");
    if (!stmtp || !text || key || keyLength || language != 1 || mode != 0)
        Misuse("OCIStmtPrepare2", QStringLiteral("text, native syntax and no cache key are required"));
    Stmt* stmt = Create<Stmt>(kStmt, svc);
    stmt->Owner = svc;
    stmt->Utf8 = QByteArray(reinterpret_cast<const char*>(text), qsizetype(length));
    stmt->Sql = QString::fromUtf8(stmt->Utf8);
    stmt->Type = StatementType(stmt->Sql);
    // DDL takes no binds: the :NEW and :OLD of a CREATE TRIGGER are the trigger's own.
    const bool ddl = stmt->Type == 5 || stmt->Type == 6 || stmt->Type == 7;
    for (const TSqlToken& token : TokenizeSql(stmt->Sql))
        if (token.Kind == TSqlTokenKind::Bind && !ddl)
            stmt->BindNamesInText << token.Text.mid(1).toUpper();
    *stmtp = stmt;
    return kSuccess;
}

STANDIN_EXPORT sword OCIStmtRelease(void* stmtp, void* errhp, const u8* key, u32 keyLength, u32 mode)
{
    TErrUse use(errhp, "OCIStmtRelease");
    Stmt* stmt = Expect<Stmt>(stmtp, kStmt, "OCIStmtRelease");
    if (key || keyLength || mode != 0)
        Misuse("OCIStmtRelease", QStringLiteral("no statement cache is in use"));
    std::lock_guard calls(stmt->Owner->Calls);
    stmt->Cursor.reset();
    Destroy(stmt);
    return kSuccess;
}

STANDIN_EXPORT sword OCIStmtGetBindInfo(void* stmtp, void* errhp, u32 size, u32 start, s32* found, u8* names[],
                                        u8 nameLengths[], u8* indicatorNames[], u8 indicatorLengths[], u8 duplicates[],
                                        void* handles[])
{
    TErrUse use(errhp, "OCIStmtGetBindInfo");
    Stmt* stmt = Expect<Stmt>(stmtp, kStmt, "OCIStmtGetBindInfo");
    if (size == 0 || start == 0 || !found || !names || !nameLengths || !indicatorNames || !indicatorLengths
        || !duplicates || !handles)
        Misuse("OCIStmtGetBindInfo", QStringLiteral("arrays and a start position from 1 are required"));
    const qsizetype total = stmt->BindNamesInText.size();
    if (total == 0)
        return kNoData;
    stmt->BindNameBytes.clear();
    for (const QString& name : stmt->BindNamesInText)
        stmt->BindNameBytes.push_back(name.toUtf8());
    static u8 empty = 0;
    u32 returned = 0;
    for (qsizetype i = start - 1; i < total && returned < size; ++i, ++returned) {
        const QString& name = stmt->BindNamesInText[i];
        names[returned] = reinterpret_cast<u8*>(stmt->BindNameBytes[size_t(i)].data());
        nameLengths[returned] = u8(stmt->BindNameBytes[size_t(i)].size());
        indicatorNames[returned] = &empty;
        indicatorLengths[returned] = 0;
        duplicates[returned] = stmt->BindNamesInText.indexOf(name) < i ? 1 : 0;
        handles[returned] = stmt->Binds.count(name) ? stmt->Binds[name] : nullptr;
    }
    const qsizetype remaining = total - qsizetype(start - 1);
    *found = remaining < qsizetype(size) ? s32(total) : -s32(total);
    return kSuccess;
}

STANDIN_EXPORT sword OCIBindByName(void* stmtp, void** bindp, void* errhp, const u8* placeholder, s32 placeholderLength,
                                   void* value, s32 size, u16 type, void* indicator, u16* length, u16* code,
                                   u32 maxArray, u32* current, u32 mode)
{
    TErrUse use(errhp, "OCIBindByName");
    Stmt* stmt = Expect<Stmt>(stmtp, kStmt, "OCIBindByName");
    if (!bindp || !placeholder || placeholderLength < 2 || !value || size <= 0 || code || maxArray || current || mode)
        Misuse("OCIBindByName", QStringLiteral("a placeholder, a value buffer and scalar binding are required"));
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(placeholder), placeholderLength);
    if (!name.startsWith(u':'))
        Misuse("OCIBindByName", QStringLiteral("placeholder %1 does not start with a colon").arg(name));
    const QString key = name.mid(1).toUpper();
    if (!stmt->BindNamesInText.contains(key))
        return Fail(use.E, 1036, QStringLiteral("illegal variable name/number"));
    static const u16 supported[] = {kChr, kInt, kFlt, kLng, kDat, kBin, kLbi};
    if (std::find(std::begin(supported), std::end(supported), type) == std::end(supported))
        Misuse("OCIBindByName", QStringLiteral("external type %1 is not supported").arg(type));
    if ((type == kDat && size != 7) || (type == kFlt && size != 4 && size != 8))
        Misuse("OCIBindByName", QStringLiteral("type %1 bound with %2 bytes").arg(type).arg(size));
    Bind*& bind = stmt->Binds[key];
    if (!bind)
        bind = Create<Bind>(kBind, stmt);
    bind->Name = key;
    bind->Value = value;
    bind->Size = size;
    bind->Type = type;
    bind->Indicator = static_cast<s16*>(indicator);
    bind->Length = length;
    *bindp = bind;
    return kSuccess;
}

STANDIN_EXPORT sword OCIStmtExecute(void* svcp, void* stmtp, void* errhp, u32 iterations, u32 rowOffset,
                                    const void* snapIn, void* snapOut, u32 mode)
{
    TErrUse use(errhp, "OCIStmtExecute");
    Svc* svc = Expect<Svc>(svcp, kSvc, "OCIStmtExecute");
    Stmt* stmt = Expect<Stmt>(stmtp, kStmt, "OCIStmtExecute");
    Session* session = ReadySession(svc, "OCIStmtExecute");
    if (stmt->Owner != svc)
        Misuse("OCIStmtExecute", QStringLiteral("the statement was prepared on another service context"));
    if (rowOffset || snapIn || snapOut || (mode != 0 && mode != 0x20))
        Misuse("OCIStmtExecute", QStringLiteral("row offsets, snapshots and modes other than commit are not supported"));
    if (stmt->Type == 1 && iterations != 0)
        Misuse("OCIStmtExecute", QStringLiteral("a query is executed with 0 iterations when its defines come later"));
    if (stmt->Type != 1 && iterations == 0)
        return Fail(use.E, 24333, QStringLiteral("zero iteration count"));
    if (iterations > 1)
        Misuse("OCIStmtExecute", QStringLiteral("array DML is not supported"));
    std::lock_guard calls(svc->Calls);
    if (CheckSessionAlive(session, use.E) != kSuccess)
        return kError;

    stmt->Cursor.reset();
    stmt->Columns.clear();
    stmt->Executed = stmt->Fetched = false;
    stmt->ErrorOffset = 0;
    stmt->RowCount = stmt->RowsFetched = 0;
    stmt->RowId.clear();
    for (Object* child : std::vector<Object*>(stmt->Children))
        if (child->Kind == kDefine)
            Destroy(child);
    stmt->Defines.clear();

    TEngineBinds binds;
    for (const QString& name : stmt->BindNamesInText) {
        if (!stmt->Binds.count(name))
            return Fail(use.E, 1008, QStringLiteral("not all variables bound"));
        binds.insert(name, BoundValue(*stmt->Binds[name]));
    }
    try {
        stmt->Cursor = session->Db->Execute(stmt->Sql, binds);
        if (mode == 0x20)
            session->Db->Commit();
    } catch (const TEngineError& error) {
        stmt->ErrorOffset = ByteOffset(stmt->Sql, error.Line, error.Column);
        return FailWith(use.E, error);
    }
    stmt->Executed = true;
    if (stmt->Type == 1) {
        for (int i = 0; i < stmt->Cursor->ColumnCount(); ++i)
            stmt->Columns << stmt->Cursor->Column(i);
    } else {
        stmt->RowCount = u32(stmt->Cursor->RowsProcessed());
        stmt->RowId = stmt->Cursor->RowId();
        stmt->Cursor.reset();
    }
    if (IsPlsql(stmt->Type))
        for (auto& [name, bind] : stmt->Binds)
            if (WriteBack(*bind, binds.value(name), use.E) != kSuccess)
                return kError;
    return kSuccess;
}

STANDIN_EXPORT sword OCIParamGet(const void* handle, u32 type, void* errhp, void** param, u32 position)
{
    TErrUse use(errhp, "OCIParamGet");
    if (type != kStmt)
        Misuse("OCIParamGet", QStringLiteral("only a statement's select list is described here"));
    Stmt* stmt = Expect<Stmt>(handle, kStmt, "OCIParamGet");
    if (!param || !stmt->Executed || stmt->Type != 1)
        Misuse("OCIParamGet", QStringLiteral("the select list is described after the query was executed"));
    if (position < 1 || position > u32(stmt->Columns.size()))
        return Fail(use.E, 24334, QStringLiteral("no descriptor for this position"));
    Param* p = Create<Param>(kParam, stmt->Parent);
    p->Column = stmt->Columns[qsizetype(position - 1)];
    p->Name = p->Column.Name.toUtf8();
    *param = p;
    return kSuccess;
}

STANDIN_EXPORT sword OCIDefineByPos(void* stmtp, void** definep, void* errhp, u32 position, void* value, s32 size,
                                    u16 type, void* indicator, u16* length, u16* code, u32 mode)
{
    TErrUse use(errhp, "OCIDefineByPos");
    Stmt* stmt = Expect<Stmt>(stmtp, kStmt, "OCIDefineByPos");
    if (!stmt->Executed || stmt->Type != 1)
        Misuse("OCIDefineByPos", QStringLiteral("the stand-in defines a query's columns after it was executed"));
    if (!definep || position < 1 || position > u32(stmt->Columns.size()) || !value || !indicator || !length || !code
        || mode != 0)
        Misuse("OCIDefineByPos", QStringLiteral("position %1 of %2, with value, indicator, length and code arrays")
                                     .arg(position)
                                     .arg(stmt->Columns.size()));
    if (!DefineFits(type, size, stmt->Columns[qsizetype(position - 1)].Type))
        Misuse("OCIDefineByPos", QStringLiteral("external type %1 of %2 bytes for a column of type %3")
                                     .arg(type)
                                     .arg(size)
                                     .arg(stmt->Columns[qsizetype(position - 1)].Type));
    Define*& define = stmt->Defines[position];
    if (!define)
        define = Create<Define>(kDefine, stmt);
    define->Value = value;
    define->Size = size;
    define->Type = type;
    define->Indicator = static_cast<s16*>(indicator);
    define->Length = length;
    define->Code = code;
    *definep = define;
    return kSuccess;
}

STANDIN_EXPORT sword OCIStmtFetch2(void* stmtp, void* errhp, u32 rows, u16 orientation, s32 offset, u32 mode)
{
    TErrUse use(errhp, "OCIStmtFetch2");
    Stmt* stmt = Expect<Stmt>(stmtp, kStmt, "OCIStmtFetch2");
    if (!stmt->Executed || stmt->Type != 1)
        Misuse("OCIStmtFetch2", QStringLiteral("fetch from a statement that is not an executed query"));
    if (rows == 0 || orientation != 2 || offset != 0 || mode != 0)
        Misuse("OCIStmtFetch2", QStringLiteral("only OCI_FETCH_NEXT of one or more rows is supported"));
    if (stmt->Defines.size() != size_t(stmt->Columns.size()))
        Misuse("OCIStmtFetch2", QStringLiteral("%1 of %2 columns defined").arg(stmt->Defines.size()).arg(stmt->Columns.size()));
    Session* session = ReadySession(stmt->Owner, "OCIStmtFetch2");
    std::lock_guard calls(stmt->Owner->Calls);
    if (CheckSessionAlive(session, use.E) != kSuccess)
        return kError;
    NoteFetchSize(int(rows));
    stmt->Fetched = true;
    u32 filled = 0;
    try {
        for (; filled < rows && stmt->Cursor && !stmt->Cursor->Eof(); ++filled) {
            for (auto& [position, define] : stmt->Defines)
                WriteCell(*define, filled, stmt->Cursor->Value(int(position - 1)));
            stmt->Cursor->Next();
        }
    } catch (const TEngineError& error) {
        stmt->RowsFetched = filled;
        return FailWith(use.E, error);
    }
    stmt->RowsFetched = filled;
    stmt->RowCount += filled;
    return filled < rows ? kNoData : kSuccess;
}

STANDIN_EXPORT sword OCILobGetLength2(void* svcp, void* errhp, void* locator, u64* length)
{
    TErrUse use(errhp, "OCILobGetLength2");
    ReadySession(Expect<Svc>(svcp, kSvc, "OCILobGetLength2"), "OCILobGetLength2");
    Lob* lob = Expect<Lob>(locator, kLob, "OCILobGetLength2");
    if (!lob->Filled || !length)
        Misuse("OCILobGetLength2", QStringLiteral("the locator was never fetched into"));
    *length = lob->Character ? u64(lob->Text.size()) : u64(lob->Bytes.size());
    return kSuccess;
}

STANDIN_EXPORT sword OCILobRead2(void* svcp, void* errhp, void* locator, u64* byteAmount, u64* charAmount, u64 offset,
                                 void* buffer, u64 bufferLength, u8 piece, void* context, void* callback, u16 charset,
                                 u8 form)
{
    TErrUse use(errhp, "OCILobRead2");
    ReadySession(Expect<Svc>(svcp, kSvc, "OCILobRead2"), "OCILobRead2");
    Lob* lob = Expect<Lob>(locator, kLob, "OCILobRead2");
    if (!lob->Filled || !byteAmount || !buffer || offset < 1 || piece != 0 || context || callback)
        Misuse("OCILobRead2", QStringLiteral("a fetched locator, amounts, a buffer and a one-piece read are required"));
    QByteArray bytes;
    if (lob->Character) {
        if (!charAmount || (charset != 0 && charset != kAl32Utf8) || form != 1)
            Misuse("OCILobRead2", QStringLiteral("a CLOB is read by characters in the implicit character set form"));
        const QString part = lob->Text.mid(qsizetype(offset - 1), *byteAmount == 0 ? qsizetype(*charAmount) : -1);
        bytes = part.toUtf8();
        *charAmount = u64(part.size());
    } else {
        bytes = lob->Bytes.mid(qsizetype(offset - 1), qsizetype(*byteAmount));
    }
    if (u64(bytes.size()) > bufferLength)
        Misuse("OCILobRead2", QStringLiteral("%1 bytes do not fit the buffer of %2; the stand-in reads in one piece")
                                  .arg(bytes.size())
                                  .arg(bufferLength));
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    *byteAmount = u64(bytes.size());
    return kSuccess;
}

STANDIN_EXPORT sword OCIDateTimeGetDate(void* handle, void* errhp, const void* value, s16* year, u8* month, u8* day)
{
    TErrUse use(errhp, "OCIDateTimeGetDate");
    Expect<Env>(handle, kEnv, "OCIDateTimeGetDate");
    Timestamp* stamp = Expect<Timestamp>(value, kTimestamp, "OCIDateTimeGetDate");
    if (!stamp->Filled || !year || !month || !day)
        Misuse("OCIDateTimeGetDate", QStringLiteral("the descriptor was never fetched into"));
    *year = s16(stamp->Value.Date.year());
    *month = u8(stamp->Value.Date.month());
    *day = u8(stamp->Value.Date.day());
    return kSuccess;
}

STANDIN_EXPORT sword OCIDateTimeGetTime(void* handle, void* errhp, void* value, u8* hour, u8* minute, u8* second,
                                        u32* fraction)
{
    TErrUse use(errhp, "OCIDateTimeGetTime");
    Expect<Env>(handle, kEnv, "OCIDateTimeGetTime");
    Timestamp* stamp = Expect<Timestamp>(value, kTimestamp, "OCIDateTimeGetTime");
    if (!stamp->Filled || !hour || !minute || !second || !fraction)
        Misuse("OCIDateTimeGetTime", QStringLiteral("the descriptor was never fetched into"));
    *hour = u8(stamp->Value.Time.hour());
    *minute = u8(stamp->Value.Time.minute());
    *second = u8(stamp->Value.Time.second());
    *fraction = u32(stamp->Value.Time.msec()) * 1000000u;
    return kSuccess;
}

STANDIN_EXPORT sword OCIRowidToChar(void* rowidp, u8* buffer, u16* length, void* errhp)
{
    TErrUse use(errhp, "OCIRowidToChar");
    Rowid* rowid = Expect<Rowid>(rowidp, kRowid, "OCIRowidToChar");
    if (!buffer || !length)
        Misuse("OCIRowidToChar", QStringLiteral("a buffer and its length are required"));
    const QByteArray text = rowid->Text.toLatin1();
    if (text.size() > *length)
        return Fail(use.E, 1489, QStringLiteral("result of string concatenation is too long"));
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    *length = u16(text.size());
    return kSuccess;
}
