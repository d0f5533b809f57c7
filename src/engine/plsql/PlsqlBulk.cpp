// BULK COLLECT INTO and FORALL: rows into collections in one statement, and one DML statement
// run for each index of a range or collection.
#include "engine/plsql/PlsqlRunner.h"

qint64 TPlsqlRunner::BulkCollect(TEngineCursor& cursor, const QList<TPlsqlRange>& into, qint64 limit)
{
    QList<TPlsqlCollection*> targets;
    for (const TPlsqlRange& range : into) {
        const TSqlToken& token = Unit.Tokens[range.Begin];
        TVariable* variable = range.End == range.Begin + 1 && token.Kind != TSqlTokenKind::Bind ? FindVariable(token.Name()) : nullptr;
        if (!variable || !variable->Collection)
            ThrowAt(range.Begin, QStringLiteral("PLS-00497: cannot mix between single row and multi-row (BULK) in INTO list"));
        if (variable->Constant)
            ThrowAt(range.Begin, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(token.Name()));
        targets.append(variable->Collection.get());
    }
    // One collection of records takes whole rows; else one collection for each column.
    const bool records = targets.size() == 1 && targets.front()->IsRecord();
    const int expected = records ? int(targets.front()->Fields.size()) : int(targets.size());
    if (cursor.ColumnCount() != expected)
        ThrowAt(into.front().Begin, QStringLiteral("PLS-00%1: too %2 values").arg(cursor.ColumnCount() < expected ? 497 : 494)
                                        .arg(cursor.ColumnCount() < expected ? "few" : "many"));
    for (int i = 0; i < targets.size(); ++i)
        if (!records && targets[i]->IsRecord())
            ThrowAt(into[i].Begin, QStringLiteral("PLS-00382: expression is of wrong type"));
    for (TPlsqlCollection* target : targets)
        target->Initialise();
    qint64 read = 0;
    for (; !cursor.Eof() && (limit < 0 || read < limit); cursor.Next(), ++read) {
        if (records) {
            TPlsqlCollection& target = *targets.front();
            TPlsqlElement element;
            for (int c = 0; c < cursor.ColumnCount(); ++c) {
                const QString& field = target.Fields[c];
                element.Fields.insert(field, target.FieldTypes.contains(field) ? Coerce(cursor.Value(c), target.FieldTypes[field]) : cursor.Value(c));
            }
            target.Append(element);
            continue;
        }
        for (int c = 0; c < cursor.ColumnCount(); ++c) {
            TPlsqlElement element;
            element.Value = Coerce(cursor.Value(c), targets[c]->ElementType);
            targets[c]->Append(element);
        }
    }
    return read;
}

// SQL%ROWCOUNT is the sum over the statements run, SQL%BULK_ROWCOUNT(i) the rows of each.
void TPlsqlRunner::ForAll(const TPlsqlStatement& s)
{
    QList<qint64> indices;
    if (s.Iteration == TPlsqlIteration::Range) {
        const qint64 low = Integer(s.Low);
        const qint64 high = Integer(s.High);
        for (qint64 i = low; i <= high; ++i)
            indices.append(i);
    } else {
        const TSqlToken& token = Unit.Tokens[s.Expression.Begin];
        TVariable* variable = s.Expression.End == s.Expression.Begin + 1 && token.Kind != TSqlTokenKind::Bind ? FindVariable(token.Name()) : nullptr;
        if (!variable || !variable->Collection || variable->Collection->IndexByText)
            ThrowAt(s.Expression.Begin, QStringLiteral("PLS-00382: expression is of wrong type"));
        const TPlsqlCollection& collection = *variable->Collection;
        const bool bounded = !s.Low.IsEmpty();
        const qint64 low = bounded ? Integer(s.Low) : 0;
        const qint64 high = bounded ? Integer(s.High) : 0;
        for (const TEngineValue& key : collection.Keys()) {
            const qint64 index = std::get<qint64>(key);
            if (s.Iteration == TPlsqlIteration::IndicesOf) {
                if (!bounded || (index >= low && index <= high))
                    indices.append(index);
                continue;
            }
            TPlsqlType integer;
            integer.Family = TPlsqlType::Integer;
            const TEngineValue value = Coerce(collection.Element(key).Value, integer);
            if (value.index() != 2)
                throw TEngineError::Oracle(6502, QStringLiteral("PL/SQL: numeric or value error: NULL index table key value"));
            indices.append(std::get<qint64>(value));
        }
    }
    const TPushedScope pushed(Scopes);
    TVariable& index = Scopes.back().Variables[s.Target];
    index.Type.Family = TPlsqlType::Integer;
    index.Constant = true;
    BulkRowCounts.clear();
    qint64 total = 0;
    for (const qint64 i : std::as_const(indices)) {
        CheckInterrupt();
        Scopes.back().Variables[s.Target].Value = i;
        RunSql(s.Body.front());
        total += RowCount;
        BulkRowCounts[i] += RowCount;
    }
    RowCount = total;
}
