// DML through views: the checks Oracle makes before anything runs, the rewrite of the statement
// onto the base table or the companion view, and the row count.
#include "engine/ddl/ViewDml.h"

#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/ddl/Triggers.h"
#include "engine/ddl/ViewShape.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/sql/SqlExpression.h"

#include <sqlite3.h>

namespace {

// Per-table column name in the companion view, filled by arg(t): for a view over two tables, the
// columns are ENGINE$RID0 and ENGINE$RID1, and each carries the rowid of that table's row.
const QString RowIdColumn = QStringLiteral("ENGINE$RID%1");

// Each view has one companion view in the temporary schema, named from the view: view V gets
// ENGINE$DML$V.
QString CompanionName(const QString& view)
{
    return QStringLiteral("ENGINE$DML$%1").arg(view);
}

// The statement's error at the position of a token of the translated text.
TEngineError ErrorAt(const TTranslation& translation, const QString& original, const TSqlToken& token, int code, const QString& text)
{
    int line = 0;
    int column = 0;
    // The token's offset is in the translated SQL, so it is mapped back to the statement as the
    // user wrote it. A negative mapped position is clamped to 0, so the error then points at the
    // start.
    LineAndColumn(original, qMax(0, translation.OriginalPosition(token.Offset)), line, column);
    return TEngineError::Oracle(code, text, line, column);
}

// Replaces [from, to) of the translated text, keeping the map to the original positions.
void Splice(TTranslation& translation, int from, int to, const QString& replacement)
{
    // Positions at or after `to` shift by the length change, and positions strictly inside the
    // replaced range collapse to `from`. Example: replacing [10,14) with 8 characters gives delta
    // 4, so 14 becomes 18, 12 becomes 10, and 10 stays. Offsets of tokens taken before the splice
    // stay valid only for text before `from`.
    translation.Sql.replace(from, to - from, replacement);
    const int delta = int(replacement.size()) - (to - from);
    for (auto& [sqlPosition, originalPosition] : translation.Positions)
        if (sqlPosition >= to)
            sqlPosition += delta;
        else if (sqlPosition > from)
            sqlPosition = from;
}

// Makes an UPDATE's or DELETE's target the view replacement, without alias: SQLite loses the
// alias of a view whose rows INSTEAD OF triggers change, so the statement names the view itself
// wherever it qualified a column by the view's alias or name.
void NameTarget(TTranslation& translation, const TSqlTokens& tokens, int target, const QString& replacement)
{
    // A following token that is neither an operator nor SET or WHERE is read as the alias. So
    // `UPDATE v x SET ...` is aliased, while `DELETE FROM v WHERE ...` is not.
    const bool aliased = target + 1 < tokens.size() && tokens[target + 1].Kind != TSqlTokenKind::Operator
                         && !tokens[target + 1].IsWord(QLatin1StringView("SET")) && !tokens[target + 1].IsWord(QLatin1StringView("WHERE"));
    // The qualifier to rewrite is the alias when there is one, otherwise the view's own name.
    const int last = aliased ? target + 1 : target;
    const QString qualifier = tokens[last].Name();
    // Walks backwards so that each splice changes only text after the tokens still to be visited,
    // which keeps their offsets valid. A match must be followed by "." and not preceded by ".", so
    // only the leading part of a qualified name such as `x.col` is replaced.
    for (int i = int(tokens.size()) - 2; i > last; --i)
        if ((tokens[i].Kind == TSqlTokenKind::Word || tokens[i].Kind == TSqlTokenKind::QuotedName) && tokens[i].Name() == qualifier
            && tokens[i + 1].IsOperator(QLatin1StringView(".")) && !tokens[i - 1].IsOperator(QLatin1StringView(".")))
            Splice(translation, tokens[i].Offset, tokens[i].End(), replacement);
    // Replaced last because it lies before every other splice. It turns `v x` into the replacement
    // alone, dropping the alias.
    Splice(translation, tokens[target].Offset, tokens[last].End(), replacement);
}

bool HasInsteadOfTrigger(TEngineDatabase& database, const QString& view, const QString& event)
{
    // Events are stored as a comma-separated list, so both sides are wrapped in commas to match a
    // whole entry. For example, ',INSERT,UPDATE,' LIKE '%,UPDATE,%' matches, while a partial word
    // cannot. Only enabled INSTEAD OF triggers count.
    return !CatalogColumn(database,
                          "SELECT 1 FROM \"ENGINE$TRIGGERS\" WHERE table_name = ?1 AND timing = 'INSTEAD OF'"
                          " AND status = 'ENABLED' AND ',' || events || ',' LIKE '%,' || ?2 || ',%'",
                          {view, event})
                .isEmpty();
}

// The base tables the statement changes through the view; throws Oracle's error for a column it
// may not change.
struct TTargets
{
    // Gathers, column by column, the single base table a statement may change. Table stays -1
    // until the first column is added.
    TEngineDatabase& Database;
    const TViewShape& Shape;
    const TTranslation& Translation;
    const QString& Original;
    int Table = -1;

    // Checks run in order: the column is unknown to the view (904), the column is not taken from a
    // base table (1733), or it belongs to a different table than earlier columns (1776). Key
    // preservation (1779) is checked only for the first column of a join view, since every later
    // column must map to that same table.
    void Add(const TSqlToken& token)
    {
        const TViewColumn* column = Shape.Column(token.Name());
        if (!column)
            throw ErrorAt(Translation, Original, token, 904, QStringLiteral("\"%1\": invalid identifier").arg(token.Name()));
        if (column->Table < 0)
            throw ErrorAt(Translation, Original, token, 1733, QStringLiteral("virtual column not allowed here"));
        if (Table >= 0 && Table != column->Table)
            throw ErrorAt(Translation, Original, token, 1776, QStringLiteral("cannot modify more than one base table through a join view"));
        if (Table < 0 && Shape.Tables.size() > 1 && !KeyPreserved(Database, Shape, column->Table))
            throw ErrorAt(Translation, Original, token, 1779, QStringLiteral("cannot modify a column which maps to a non key-preserved table"));
        Table = column->Table;
    }
};

// The companion view and its INSTEAD OF triggers, made in the temporary schema when missing or
// made from another definition.
void EnsureCompanion(TEngineDatabase& database, const TViewShape& shape)
{
    // Builds the companion definition, compares it with the one recorded for this session, and
    // rebuilds the view and its triggers only when they differ or the view is gone.
    const QString companion = QuotedName(CompanionName(shape.Name));
    const QString query = database.Translate(shape.Query)->Sql;
    const TSqlTokens tokens = TokenizeSql(query);
    // `first` is the first token of the select list, after SELECT or SELECT ALL. A query with
    // nothing after it cannot be given the rowid columns, so it gets 1732.
    const int first = tokens.size() > 1 && tokens[1].IsWord(QLatin1StringView("ALL")) ? 2 : 1;
    if (tokens.size() <= first)
        throw TEngineError::Oracle(1732, QStringLiteral("data manipulation operation not legal on this view"));
    QStringList rowIds;
    QStringList names;
    // The rowid columns come before the view's own columns, both in the column list and in the
    // select list. For tables aliased E and D this gives `SELECT "E".rowid, "D".rowid, <original
    // list> ...`.
    for (int t = 0; t < shape.Tables.size(); ++t) {
        rowIds.append(QStringLiteral("%1.rowid").arg(QuotedName(shape.Tables[t].Alias)));
        names.append(QuotedName(RowIdColumn.arg(t)));
    }
    for (const TViewColumn& column : shape.Columns)
        names.append(QuotedName(column.Name));
    QStringList statements;
    // The rowid expressions are inserted at the offset of the select list's first token, so the
    // rest of the query text is kept unchanged.
    statements.append(QStringLiteral("CREATE TEMP VIEW %1 (%2) AS %3%4, %5")
                          .arg(companion, names.join(QLatin1String(", ")), query.left(tokens[first].Offset),
                               rowIds.join(QLatin1String(", ")), query.mid(tokens[first].Offset)));
    for (int t = 0; t < shape.Tables.size(); ++t) {
        const QString table = QuotedName(SchemaName(database, shape.Tables[t].Name, "table"));
        // Each base row is found again through the rowid the companion view carried out in OLD.
        const QString row = QStringLiteral("rowid = OLD.%1").arg(QuotedName(RowIdColumn.arg(t)));
        QStringList assigned;
        QStringList seen;
        // Several view columns may map to one base column. `seen` keeps only the first, so a base
        // column is assigned once per UPDATE.
        for (const TViewColumn& column : shape.Columns)
            if (column.Table == t && !seen.contains(column.BaseColumn)) {
                seen.append(column.BaseColumn);
                assigned.append(QStringLiteral("%1 = NEW.%2").arg(QuotedName(column.BaseColumn), QuotedName(column.Name)));
            }
        QString check;
        // With CHECK OPTION, the row, looked up again after the update through its rowid, must
        // still appear in the companion view, or error 1402 is raised.
        if (shape.CheckOption)
            check = QStringLiteral(" SELECT ora_raise(1402, 'view WITH CHECK OPTION where-clause violation') WHERE NOT EXISTS"
                                   " (SELECT 1 FROM %1 WHERE %2 = OLD.%2);")
                        .arg(companion, QuotedName(RowIdColumn.arg(t)));
        // A table with no assignable column gets no UPDATE trigger. Each trigger fires only when
        // ora_view_target() equals its table index, which RunOnBase sets, so only the chosen base
        // table is changed. ora_view_row() counts each row.
        if (!assigned.isEmpty())
            statements.append(QStringLiteral("CREATE TEMP TRIGGER %1 INSTEAD OF UPDATE ON %2 FOR EACH ROW WHEN ora_view_target() = %3"
                                             " BEGIN UPDATE %4 SET %5 WHERE %6;%7 SELECT ora_view_row(); END")
                                  .arg(QuotedName(CompanionName(shape.Name) + QStringLiteral("$UPDATE%1").arg(t)), companion)
                                  .arg(t)
                                  .arg(table, assigned.join(QLatin1String(", ")), row, check));
        statements.append(QStringLiteral("CREATE TEMP TRIGGER %1 INSTEAD OF DELETE ON %2 FOR EACH ROW WHEN ora_view_target() = %3"
                                         " BEGIN DELETE FROM %4 WHERE %5; SELECT ora_view_row(); END")
                              .arg(QuotedName(CompanionName(shape.Name) + QStringLiteral("$DELETE%1").arg(t)), companion)
                              .arg(t)
                              .arg(table, row));
    }
    // The joined statements are the key that decides whether the existing companion is still
    // current.
    const QString definition = statements.join(u'\n');
    QHash<QString, QString>& made = database.PlsqlSession().ViewCompanions;
    const bool exists = !CatalogColumn(database, "SELECT 1 FROM temp.sqlite_master WHERE type = 'view' AND name = ?1",
                                       {CompanionName(shape.Name)})
                             .isEmpty();
    // Reuse needs both conditions: the temporary view still exists, and it was made in this
    // session from the same text.
    if (exists && made.value(shape.Name) == definition)
        return;
    // The record is removed before the rebuild, so a failure partway leaves nothing that would
    // make the next call skip the rebuild.
    made.remove(shape.Name);
    // Dropping the view also drops the triggers defined on it, so stale INSTEAD OF triggers do not
    // survive a rebuild.
    CatalogExec(database, QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(companion).toUtf8().constData(), {});
    for (const QString& statement : std::as_const(statements))
        CatalogExec(database, statement.toUtf8().constData(), {});
    made.insert(shape.Name, definition);
}

// Runs the statement with the base table's statement triggers around it.
std::unique_ptr<TEngineCursor> RunOnBase(TEngineDatabase& database, const TViewShape& shape, int table, const TTranslation& translation,
                                         const QString& original, TEngineBinds& binds)
{
    TPlsqlSession& session = database.PlsqlSession();
    const QString base = shape.Tables[table].Name;
    // The base table's BEFORE statement triggers run before anything changes. The AFTER triggers
    // run only if the statement succeeded.
    FireStatementTriggers(database, base, translation.DmlEvent, QStringLiteral("BEFORE"));
    // The outer target and count are saved and restored on both paths, so view DML run from inside
    // a trigger does not disturb the statement that started it.
    const int outerTarget = session.ViewTarget;
    const qint64 outerRows = session.ViewRows;
    session.ViewTarget = table;
    session.ViewRows = 0;
    qint64 rows = 0;
    QString rowId;
    // The rows an INSERT returns are checked after it ran: a row that fails undoes the statement.
    const bool checked = translation.DmlEvent == QLatin1String("INSERT") && shape.CheckOption;
    // The savepoint lets a CHECK OPTION failure undo the rows already inserted without touching
    // the rest of the transaction.
    if (checked)
        CatalogExec(database, "SAVEPOINT \"VIEW$\"", {});
    try {
        std::unique_ptr<TEngineCursor> cursor = database.RunTranslation(translation, original, binds);
        rowId = cursor->RowId();
        if (checked) {
            const QString check = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = CAST(?1 AS INTEGER)")
                                      .arg(QuotedName(CompanionName(shape.Name)), QuotedName(RowIdColumn.arg(table)));
            // Each returned rowid is converted to text, whether it is an integer, a real or text.
            // The row must then be visible in the companion view under that table's rowid column.
            // The loop also counts the rows.
            for (; !cursor->Eof(); cursor->Next(), ++rows) {
                const TEngineValue value = cursor->Value(0);
                if (const qint64* integer = std::get_if<qint64>(&value))
                    rowId = QString::number(*integer);
                else if (const double* number = std::get_if<double>(&value))
                    rowId = QString::number(qint64(*number));
                else if (const QString* text = std::get_if<QString>(&value))
                    rowId = *text;
                if (CatalogColumn(database, check.toUtf8().constData(), {rowId}).isEmpty())
                    throw TEngineError::Oracle(1402, QStringLiteral("view WITH CHECK OPTION where-clause violation"));
            }
        } else {
            // A plain INSERT goes straight to the base table, so SQLite's count is used. UPDATE
            // and DELETE go through the companion's INSTEAD OF triggers, where SQLite reports
            // nothing, so the count made by ora_view_row is used instead.
            rows = translation.DmlEvent == QLatin1String("INSERT") ? cursor->RowsProcessed() : session.ViewRows;
        }
    } catch (...) {
        session.ViewTarget = outerTarget;
        session.ViewRows = outerRows;
        if (checked) {
            CatalogExec(database, "ROLLBACK TO \"VIEW$\"", {});
            CatalogExec(database, "RELEASE \"VIEW$\"", {});
        }
        throw;
    }
    if (checked)
        CatalogExec(database, "RELEASE \"VIEW$\"", {});
    session.ViewTarget = outerTarget;
    session.ViewRows = outerRows;
    FireStatementTriggers(database, base, translation.DmlEvent, QStringLiteral("AFTER"));
    // The returned cursor holds no statement, only the row count and last rowid.
    return std::make_unique<TEngineCursor>(&database, nullptr, false, rows, rowId, QSet<QString>());
}

// RunOnBase, with a violation of the view's CHECK OPTION placed at the view's name.
std::unique_ptr<TEngineCursor> RunPlaced(TEngineDatabase& database, const TViewShape& shape, int table, const TTranslation& translation,
                                         const QString& original, TEngineBinds& binds, const TSqlToken& name)
{
    // A 1402 error can come from the companion triggers or from the insert check. Either way it is
    // re-raised at the view name's position, and any other error passes through unchanged.
    try {
        return RunOnBase(database, shape, table, translation, original, binds);
    } catch (const TEngineError& error) {
        if (error.Code != 1402)
            throw;
        throw ErrorAt(translation, original, name, 1402, QStringLiteral("view WITH CHECK OPTION where-clause violation"));
    }
}

// The statement as its view's INSTEAD OF triggers run it: SQLite reports no rows changed, so
// the triggers count them.
std::unique_ptr<TEngineCursor> RunInsteadOf(TEngineDatabase& database, const TTranslation& translation, const QString& original,
                                            TEngineBinds& binds)
{
    TPlsqlSession& session = database.PlsqlSession();
    // The count is reset for this statement and the outer value restored afterwards, the same
    // nesting rule as in RunOnBase.
    const qint64 outerRows = session.ViewRows;
    session.ViewRows = 0;
    qint64 rows = 0;
    try {
        database.RunTranslation(translation, original, binds);
        rows = session.ViewRows;
    } catch (...) {
        session.ViewRows = outerRows;
        throw;
    }
    session.ViewRows = outerRows;
    return std::make_unique<TEngineCursor>(&database, nullptr, false, rows, QString(), QSet<QString>());
}

void CountViewRow(sqlite3_context* context, int, sqlite3_value**)
{
    // Pre-increments, so the SQL value is the running count including this row.
    sqlite3_result_int64(context, ++DatabaseOf(context)->PlsqlSession().ViewRows);
}

void ViewTarget(sqlite3_context* context, int, sqlite3_value**)
{
    // Returns -1 when no base table is selected, as the TTargets default suggests. In that case no
    // companion trigger's WHEN clause matches.
    sqlite3_result_int(context, DatabaseOf(context)->PlsqlSession().ViewTarget);
}

const TFunctionEntry Entries[] = {
    {"ora_view_row", 0, CountViewRow, false},
    {"ora_view_target", 0, ViewTarget, false},
};

} // namespace

std::unique_ptr<TEngineCursor> RunViewDml(TEngineDatabase& database, const QString& original, TEngineBinds& binds)
{
    // Returns nullptr when the statement has no DML target or the target is not a view whose shape
    // can be read.
    TTranslation translation = *database.Translate(original);
    const QString& event = translation.DmlEvent;
    TViewShape shape;
    if (translation.DmlTable.isEmpty() || !ReadViewShape(database, translation.DmlTable, shape))
        return nullptr;
    const TSqlTokens tokens = TokenizeSql(translation.Sql);
    // The view name sits at token 1 in `UPDATE v` and at token 2 in `INSERT INTO v` or `DELETE
    // FROM v`. Any other token there, such as a qualified name, gives 1732.
    const int target = event == QLatin1String("UPDATE") ? 1 : 2;
    if (target >= tokens.size() || tokens[target].Name() != shape.Name)
        throw TEngineError::Oracle(1732, QStringLiteral("data manipulation operation not legal on this view"));
    const TSqlToken& name = tokens[target];
    // The view's own INSTEAD OF triggers take priority over every modifiability check. UPDATE and
    // DELETE only drop the alias, while INSERT runs unchanged.
    if (HasInsteadOfTrigger(database, shape.Name, event)) {
        if (event != QLatin1String("INSERT"))
            NameTarget(translation, tokens, target, name.Text);
        return RunInsteadOf(database, translation, original, binds);
    }
    if (shape.ReadOnly)
        throw ErrorAt(translation, original, name, 42399, QStringLiteral("cannot perform a DML operation on a read-only view"));
    if (!shape.Modifiable)
        throw ErrorAt(translation, original, name, 1732, QStringLiteral("data manipulation operation not legal on this view"));
    TTargets targets{database, shape, translation, original};
    if (event == QLatin1String("INSERT")) {
        int last = target; // the name, or the bracket that closes the column list
        QList<TSqlToken> columns;
        // An explicit column list is read up to its closing bracket, skipping commas. Without a
        // list, every view column is used, as tokens placed at the view name so that errors point
        // there.
        if (last + 1 < tokens.size() && tokens[last + 1].IsOperator(QLatin1StringView("("))) {
            for (last += 2; last < tokens.size() && !tokens[last].IsOperator(QLatin1StringView(")")); ++last)
                if (!tokens[last].IsOperator(QLatin1StringView(",")))
                    columns.append(tokens[last]);
        } else {
            for (const TViewColumn& column : std::as_const(shape.Columns))
                columns.append(MakeQuotedName(column.Name, name.Offset));
        }
        QStringList baseColumns;
        for (const TSqlToken& column : std::as_const(columns)) {
            targets.Add(column);
            baseColumns.append(QuotedName(shape.Column(column.Name())->BaseColumn));
        }
        // No columns means no base table was chosen.
        if (targets.Table < 0)
            throw ErrorAt(translation, original, name, 1733, QStringLiteral("virtual column not allowed here"));
        if (shape.CheckOption) {
            EnsureCompanion(database, shape);
            // Appended before the splice. It sits at the end of the text, so the token offsets
            // used by the splice stay valid.
            translation.Sql += QLatin1String(" RETURNING rowid");
        }
        // Replaces the view name and column list with the base table and its columns. For example,
        // `INSERT INTO v (a, b)`, with a and b mapping to X and Y of table T, becomes `INSERT INTO
        // "T" ("X", "Y")`.
        Splice(translation, name.Offset, last < tokens.size() ? tokens[last].End() : int(translation.Sql.size()),
               QStringLiteral("%1 (%2)").arg(QuotedName(SchemaName(database, shape.Tables[targets.Table].Name, "table")),
                                            baseColumns.join(QLatin1String(", "))));
        return RunPlaced(database, shape, targets.Table, translation, original, binds, name);
    }
    if (event == QLatin1String("UPDATE")) {
        int set = target + 1;
        while (set < tokens.size() && !tokens[set].IsWord(QLatin1StringView("SET")))
            ++set;
        int end = set + 1;
        // The SET list ends at the first WHERE or RETURNING outside brackets, so a WHERE inside a
        // subquery is not taken as the end.
        for (int depth = 0; end < tokens.size(); ++end) {
            if (tokens[end].IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (tokens[end].IsOperator(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && (tokens[end].IsWord(QLatin1StringView("WHERE")) || tokens[end].IsWord(QLatin1StringView("RETURNING"))))
                break;
        }
        for (const auto& [begin, itemEnd] : SplitTopLevelList(tokens, set + 1, end)) {
            int equals = begin;
            while (equals < itemEnd && !tokens[equals].IsOperator(QLatin1StringView("=")))
                ++equals;
            // Only names left of "=" are targets, and a name followed by "." is a qualifier and is
            // skipped. So `x.col = 1` adds col, and `(a, b) = (...)` adds both a and b.
            for (int i = begin; i < equals; ++i)
                if ((tokens[i].Kind == TSqlTokenKind::Word || tokens[i].Kind == TSqlTokenKind::QuotedName)
                    && !(i + 1 < equals && tokens[i + 1].IsOperator(QLatin1StringView("."))))
                    targets.Add(tokens[i]);
        }
    } else if (shape.Tables.size() == 1) {
        targets.Table = 0;
    } else {
        // DELETE from a join view needs exactly one key-preserved table, since the row is deleted
        // from that table.
        QList<int> preserved;
        for (int t = 0; t < shape.Tables.size(); ++t)
            if (KeyPreserved(database, shape, t))
                preserved.append(t);
        if (preserved.size() != 1)
            throw ErrorAt(translation, original, name, 1752, QStringLiteral("cannot delete from view without exactly one key-preserved table"));
        targets.Table = preserved.front();
    }
    // For example, an UPDATE with no SET items reaches here with no base table chosen.
    if (targets.Table < 0)
        throw ErrorAt(translation, original, name, 1732, QStringLiteral("data manipulation operation not legal on this view"));
    EnsureCompanion(database, shape);
    const QString companion = QuotedName(CompanionName(shape.Name));
    // The statement now targets the companion view, and its INSTEAD OF triggers perform the change
    // on the base table chosen through ViewTarget.
    NameTarget(translation, tokens, target, companion);
    return RunPlaced(database, shape, targets.Table, translation, original, binds, name);
}

void RegisterViewDmlFunctions(sqlite3* db, TEngineDatabase* database)
{
    // Companion triggers call ora_view_row and ora_view_target, so these functions must be
    // registered on the connection before any view UPDATE or DELETE runs.
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
