// Sequence catalog and NEXTVAL/CURRVAL. A NEXTVAL is written in the caller's transaction, so
// a rollback hands its numbers out again (Oracle never reuses them).
#include "engine/catalog/Sequences.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/functions/FunctionSupport.h"

#include <algorithm>
#include <limits>

namespace {

struct TSequenceRow
{
    qint64 Next = 0;
    qint64 Increment = 1;
    qint64 Min = 1;
    qint64 Max = 0;
    bool Cycle = false;
};

bool ReadSequence(TEngineDatabase& database, const QString& name, TSequenceRow& row)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(database.Handle(),
                                "SELECT next_value, increment_by, min_value, max_value, cycle FROM \"ENGINE$SEQUENCES\" WHERE name = ?1",
                                -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        throw database.ErrorOf(rc, nullptr, QString());
    const QByteArray key = name.toUtf8();
    sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(statement);
    const bool found = rc == SQLITE_ROW;
    if (found)
        row = {sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1), sqlite3_column_int64(statement, 2),
               sqlite3_column_int64(statement, 3), sqlite3_column_int(statement, 4) != 0};
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw database.ErrorOf(rc, nullptr, QString());
    return found;
}

void Write(TEngineDatabase& database, const char* sql, const QString& name, const QList<qint64>& numbers)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(database.Handle(), sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        throw database.ErrorOf(rc, nullptr, QString());
    const QByteArray key = name.toUtf8();
    sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    for (int i = 0; i < numbers.size(); ++i)
        sqlite3_bind_int64(statement, i + 2, numbers[i]);
    rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw database.ErrorOf(rc, nullptr, QString());
}

TEngineError MissingSequence()
{
    return TEngineError::Oracle(2289, QStringLiteral("sequence does not exist"));
}

void NextValue(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TEngineDatabase& database = *DatabaseOf(context);
    const QString name = ArgumentText(arguments[0]);
    try {
        TSequenceRow row;
        if (!ReadSequence(database, name, row))
            throw MissingSequence();
        qint64 value = row.Next;
        if (value > row.Max || value < row.Min) {
            if (!row.Cycle)
                throw TEngineError::Oracle(8004, QStringLiteral("sequence %1.NEXTVAL %2 %3 and cannot be instantiated")
                                                     .arg(name, row.Increment > 0 ? "exceeds" : "goes below",
                                                          row.Increment > 0 ? "MAXVALUE" : "MINVALUE"));
            value = row.Increment > 0 ? row.Min : row.Max;
        }
        Write(database, "UPDATE \"ENGINE$SEQUENCES\" SET next_value = ?2 WHERE name = ?1", name, {value + row.Increment});
        database.PlsqlSession().SequenceValues.insert(name, value);
        sqlite3_result_int64(context, value);
    } catch (const TEngineError& error) {
        ResultError(context, error.Code, error.Message.mid(11));
    }
}

void CurrentValue(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TEngineDatabase& database = *DatabaseOf(context);
    const QString name = ArgumentText(arguments[0]);
    auto it = database.PlsqlSession().SequenceValues.constFind(name);
    if (it != database.PlsqlSession().SequenceValues.constEnd()) {
        sqlite3_result_int64(context, *it);
        return;
    }
    try {
        TSequenceRow row;
        if (!ReadSequence(database, name, row))
            throw MissingSequence();
        throw TEngineError::Oracle(8002, QStringLiteral("sequence %1.CURRVAL is not yet defined in this session").arg(name));
    } catch (const TEngineError& error) {
        ResultError(context, error.Code, error.Message.mid(11));
    }
}

const TFunctionEntry Entries[] = {
    {"ora_nextval", 1, NextValue, false},
    {"ora_currval", 1, CurrentValue, false},
};

// The farthest a sequence goes either way: its values and their next step stay 64-bit integers.
constexpr qint64 SequenceReach = std::numeric_limits<qint64>::max() / 2;
// Oracle's MINVALUE and MAXVALUE take up to 28 digits.
constexpr int MaxBoundDigits = 28;

// A signed whole number at tokens[i]; advances i. A bound (MINVALUE, MAXVALUE) of up to 28 digits
// beyond the sequence's reach is as good as the reach itself, which no sequence passes.
qint64 NumberAt(const TSqlTokens& tokens, int& i, bool bound = false)
{
    const bool negative = i < tokens.size() && tokens[i].IsOperator(QLatin1StringView("-"));
    if (negative)
        ++i;
    bool ok = false;
    const QString text = i < tokens.size() ? tokens[i].Text : QString();
    qint64 value = text.toLongLong(&ok);
    const bool digits = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    if (bound && digits && text.size() <= MaxBoundDigits)
        value = ok ? std::min(value, SequenceReach) : SequenceReach;
    else if (!ok)
        throw TEngineError::Oracle(1722, QStringLiteral("invalid number"));
    ++i;
    return negative ? -value : value;
}

} // namespace

void CreateSequence(TEngineDatabase& database, const QString& name, const TSqlTokens& tokens)
{
    TSequenceRow row;
    bool hasStart = false, hasMin = false, hasMax = false;
    qint64 start = 0;
    int i = 0;
    while (i < tokens.size() && !tokens[i].IsWord(QLatin1StringView("SEQUENCE")))
        ++i;
    i += tokens[i + 2 < tokens.size() ? i + 2 : i].IsOperator(QLatin1StringView(".")) ? 4 : 2;
    auto word = [&](const char* w) { return i < tokens.size() && tokens[i].IsWord(QLatin1StringView(w)); };
    while (i < tokens.size()) {
        if (word("START") || word("INCREMENT")) {
            const bool isStart = word("START");
            i += 2; // START WITH, INCREMENT BY
            (isStart ? start : row.Increment) = NumberAt(tokens, i);
            hasStart = hasStart || isStart;
        } else if (word("MINVALUE")) {
            ++i;
            row.Min = NumberAt(tokens, i, true);
            hasMin = true;
        } else if (word("MAXVALUE")) {
            ++i;
            row.Max = NumberAt(tokens, i, true);
            hasMax = true;
        } else if (word("CYCLE")) {
            row.Cycle = true;
            ++i;
        } else if (word("CACHE")) {
            i += 2;
        } else if (tokens[i].Kind == TSqlTokenKind::Word) {
            ++i; // NOCACHE, ORDER, NOCYCLE, NOMINVALUE, ...
        } else {
            throw TEngineError::Oracle(933, QStringLiteral("SQL command not properly ended"));
        }
    }
    if (row.Increment == 0)
        throw TEngineError::Oracle(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
    if (!hasMin)
        row.Min = row.Increment > 0 ? 1 : std::numeric_limits<qint64>::min() / 2;
    if (!hasMax)
        row.Max = row.Increment > 0 ? SequenceReach : -1;
    row.Next = hasStart ? start : row.Increment > 0 ? row.Min : row.Max;
    if (ReadSequence(database, name, row) || ObjectExists(database, name))
        throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
    Write(database, "INSERT INTO \"ENGINE$SEQUENCES\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, datetime('now'))", name,
          {row.Next, row.Increment, row.Min, row.Max, row.Cycle ? 1 : 0});
}

void DropSequence(TEngineDatabase& database, const QString& name)
{
    TSequenceRow row;
    if (!ReadSequence(database, name, row))
        throw MissingSequence();
    Write(database, "DELETE FROM \"ENGINE$SEQUENCES\" WHERE name = ?1", name, {});
    database.PlsqlSession().SequenceValues.remove(name);
}

void RegisterSequenceFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
