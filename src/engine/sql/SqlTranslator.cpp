// The statement pipeline: tokenize, classify, read the statement into its tree, resolve it and
// write SQLite's text from it; a form without a rule is refused, never run as something else.
#include "engine/sql/SqlTranslator.h"

#include "engine/EngineError.h"
#include "engine/StatementLimits.h"
#include "engine/ddl/DdlStatements.h"
#include "engine/plsql/PlsqlStatements.h"
#include "engine/sql/CreateTableQuery.h"
#include "engine/sql/DdlRefusals.h"
#include "engine/sql/LiteralRows.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/TransactionControl.h"
#include "engine/sql/TruncateTable.h"
#include "engine/sql/QueryFrontEnd.h"
#include "engine/sql/generate/DmlGenerator.h"
#include "engine/sql/generate/SqlGenerator.h"
#include "engine/sql/transform/TreeEdits.h"

#include <algorithm>

namespace {

// A statement the translator rejects, at a position of the original text. Code 0: Text is the
// engine's own message, whole.
struct TRejection
{
    int Code;
    QString Text;
    int Offset;
};

int OffsetAt(const TSqlTokens& tokens, int index)
{
    return index < tokens.size() ? tokens[index].Offset : (tokens.isEmpty() ? 0 : tokens.back().Offset);
}

// A form the front end reads but has no rule to write in SQLite's dialect: refused, never
// run as something else.
[[noreturn]] void RefuseUnwritten(const TSqlTokens& tokens)
{
    throw TRejection{3001, QStringLiteral("unimplemented feature"), OffsetAt(tokens, 0)};
}

// The first token of an INSERT's VALUES rows when every token in them is a literal (numbers,
// strings, NULL, signs, commas, parentheses), as in generated load scripts: those rows need
// no parse, resolution or generator, which would otherwise walk every token of hundreds of rows.
// -1 for any other statement.
int LiteralRowsStart(const TSqlTokens& tokens)
{
    if (tokens.isEmpty() || !tokens[0].IsWord(QLatin1StringView("INSERT")))
        return -1;
    int values = -1;
    for (int i = 1; i < tokens.size() && values < 0; ++i) {
        if (tokens[i].IsWord(QLatin1StringView("VALUES")))
            values = i;
        else if (tokens[i].IsWord(QLatin1StringView("SELECT")) || tokens[i].IsWord(QLatin1StringView("ALL")))
            return -1;
    }
    if (values < 0)
        return -1;
    for (int i = values + 1; i < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        const bool sign = (t.IsOperator(QLatin1StringView("-")) || t.IsOperator(QLatin1StringView("+")))
                          && (tokens[i - 1].IsOperator(QLatin1StringView("(")) || tokens[i - 1].IsOperator(QLatin1StringView(",")));
        const bool literal = t.Kind == TSqlTokenKind::String || t.Kind == TSqlTokenKind::Number || t.IsWord(QLatin1StringView("NULL"))
                             || t.IsOperator(QLatin1StringView("(")) || t.IsOperator(QLatin1StringView(")"))
                             || t.IsOperator(QLatin1StringView(","));
        if (!literal && !sign)
            return -1;
    }
    return values + 1;
}

bool NeedsBlank(const TSqlToken& left, const TSqlToken& right)
{
    if (left.IsOperator(QLatin1StringView(".")) || right.IsOperator(QLatin1StringView(".")))
        return false;
    if (left.IsOperator(QLatin1StringView("(")) || right.IsOperator(QLatin1StringView(")"))
        || right.IsOperator(QLatin1StringView(",")))
        return false;
    return !(right.IsOperator(QLatin1StringView("(")) && left.Kind == TSqlTokenKind::Word && !IsReservedWord(left));
}

TStatementKind ClassifyFirstWord(const TSqlTokens& tokens)
{
    const QString first = tokens.isEmpty() ? QString() : tokens[0].Text.toUpper();
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH") || first == QLatin1String("("))
        return TStatementKind::Query;
    if (first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") || first == QLatin1String("DELETE")
        || first == QLatin1String("MERGE") || first == QLatin1String("SAVEPOINT"))
        return TStatementKind::Dml;
    if (first == QLatin1String("CREATE") || first == QLatin1String("DROP") || first == QLatin1String("ALTER")
        || first == QLatin1String("TRUNCATE") || first == QLatin1String("RENAME") || first == QLatin1String("COMMENT")
        || first == QLatin1String("GRANT") || first == QLatin1String("REVOKE") || first == QLatin1String("ANALYZE"))
        return TStatementKind::Ddl;
    if (first == QLatin1String("COMMIT"))
        return TStatementKind::Commit;
    if (first == QLatin1String("ROLLBACK"))
        return TStatementKind::Rollback;
    if (first == QLatin1String("SET"))
        return TStatementKind::NoOp;
    throw TRejection{900, QStringLiteral("invalid SQL statement"), OffsetAt(tokens, 0)};
}

// CREATE [OR REPLACE] [PUBLIC] SYNONYM name FOR [owner.]object, DROP [PUBLIC] SYNONYM name.
bool ParseSynonym(const TSqlTokens& tokens, const TRewriteContext& context, TTranslation& result)
{
    int i = 1;
    TSynonymDefinition& s = result.Synonym;
    const bool create = tokens[0].IsWord(QLatin1StringView("CREATE"));
    if (create && i + 1 < tokens.size() && tokens[i].IsWord(QLatin1StringView("OR")) && tokens[i + 1].IsWord(QLatin1StringView("REPLACE"))) {
        s.OrReplace = true;
        i += 2;
    }
    if (i < tokens.size() && tokens[i].IsWord(QLatin1StringView("PUBLIC"))) {
        s.Public = true;
        ++i;
    }
    if (i >= tokens.size() || !tokens[i].IsWord(QLatin1StringView("SYNONYM")))
        return false;
    ++i;
    auto fail = [&](int at) { throw TRejection{905, QStringLiteral("missing keyword"), OffsetAt(tokens, at)}; };
    if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView(".")))
        i += 2; // the synonym's own schema is the user's
    if (i >= tokens.size())
        fail(i);
    s.Name = tokens[i++].Name();
    result.Kind = create ? TStatementKind::CreateSynonym : TStatementKind::DropSynonym;
    if (!create)
        return true;
    if (i >= tokens.size() || !tokens[i].IsWord(QLatin1StringView("FOR")))
        fail(i);
    ++i;
    s.TableOwner = context.User;
    if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView("."))) {
        s.TableOwner = tokens[i].Name();
        i += 2;
    }
    if (i >= tokens.size())
        fail(i);
    s.TableName = tokens[i].Name();
    return true;
}

// INSERT INTO t, UPDATE t, DELETE FROM t: the table and event its statement triggers wait for.
void NoteDmlTable(const TSqlTokens& tokens, const TRewriteContext& context, TTranslation& result)
{
    const QString verb = tokens[0].Text.toUpper();
    int i = verb == QLatin1String("UPDATE") ? 1 : 2;
    if (verb != QLatin1String("INSERT") && verb != QLatin1String("UPDATE") && verb != QLatin1String("DELETE"))
        return;
    if (verb == QLatin1String("INSERT") && !(tokens.size() > 1 && tokens[1].IsWord(QLatin1StringView("INTO"))))
        return; // INSERT ALL and the like
    if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView(".")))
        i += 2;
    if (i >= tokens.size() || (tokens[i].Kind != TSqlTokenKind::Word && tokens[i].Kind != TSqlTokenKind::QuotedName))
        return;
    result.DmlTable = tokens[i].Name();
    result.DmlTable = context.Synonyms.value(result.DmlTable, result.DmlTable); // a synonym changes its table
    result.DmlEvent = verb;
}

// An INSERT, UPDATE or DELETE resolved and written by the generator from its tree.
void TranslateDmlTree(TSqlTokens& tokens, const TRewriteContext& context, TTranslation& result)
{
    try {
        std::optional<TResolvedDml> resolved = ResolveDmlTree(tokens, context);
        std::optional<TGeneratedSql> generated;
        if (resolved)
            generated = GenerateDml(*resolved->Tree, tokens, resolved->Resolution, context);
        if (!generated)
            RefuseUnwritten(tokens);
        result.Sql = std::move(generated->Sql);
        result.Positions = std::move(generated->Positions);
    } catch (const TResolveError& error) {
        throw TRejection{error.Code, error.Text, error.Offset};
    }
}

// Brackets nested deeper than this are refused before the parser walks them: the front end's
// passes over nested queries cost more per level, and SQLite's parser gives up long before. Oracle's own limit on
// subquery nesting is the same.
constexpr int MaxBracketDepth = 255;

void RefuseDeepNesting(const TSqlTokens& tokens)
{
    int depth = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].IsOperator(QLatin1StringView(")"))) {
            depth = qMax(0, depth - 1);
        } else if (tokens[i].IsOperator(QLatin1StringView("(")) && ++depth > MaxBracketDepth) {
            const bool query = i + 1 < tokens.size()
                               && (tokens[i + 1].IsWord(QLatin1StringView("SELECT")) || tokens[i + 1].IsWord(QLatin1StringView("WITH")));
            if (query)
                throw TRejection{1778, QStringLiteral("maximum subquery nesting level exceeded"), OffsetAt(tokens, i)};
            throw TRejection{3095, QStringLiteral("expression level is too deep, maximum %1").arg(MaxBracketDepth), OffsetAt(tokens, i)};
        }
    }
}

// Two statements in one text: Oracle takes one statement per call, and a ";" inside it is a
// character no statement has.
void RefuseSecondStatement(const TSqlTokens& tokens)
{
    for (const TSqlToken& t : tokens)
        if (t.IsOperator(QLatin1StringView(";")))
            throw TRejection{911, QStringLiteral("invalid character"), t.Offset};
}

// An INSERT of literal rows with the statement's text up to them (prefix, its tokens through
// VALUES); false when its target columns do not take the rows as they stand.
bool TranslateLiteralRows(const QString& text, TSqlTokens prefix, int rowsOffset, std::shared_ptr<TLiteralRows> literal,
                          const TRewriteContext& context, TLiteralShapes* shapes, TTranslation& result)
{
    // The row's parameters depend on the number of values as well.
    const QString shapeText = QString::number(literal->Width) + u'|' + text.left(rowsOffset);
    if (const auto shape = shapes ? shapes->value(shapeText) : nullptr) {
        literal->Prefix = shape->LiteralRows->Prefix;
        literal->Fits = shape->LiteralRows->Fits;
        result = *shape;
        result.LiteralRows = std::move(literal);
        return true;
    }
    std::optional<TResolvedDml> resolved;
    try {
        resolved = ResolveDmlTree(prefix, context, true);
    } catch (const TResolveError&) {
        return false; // the whole statement, read again, names the error
    }
    if (!resolved || !InsertColumnFits(*resolved->Tree, prefix, context, literal->Fits) || literal->Fits.size() != literal->Width)
        return false;
    std::optional<TGeneratedSql> head = GenerateDml(*resolved->Tree, prefix, resolved->Resolution, context);
    if (!head)
        return false;
    literal->Prefix = std::move(head->Sql);
    result.Sql = literal->Prefix; // the statement's verb, for the error texts
    if (shapes) {
        auto shapeRows = std::make_shared<TLiteralRows>();
        shapeRows->Prefix = literal->Prefix;
        shapeRows->Fits = literal->Fits;
        shapeRows->Width = literal->Width;
        auto shape = std::make_shared<TTranslation>(result);
        shape->LiteralRows = std::move(shapeRows);
        shapes->insert(shapeText, std::move(shape));
    }
    result.LiteralRows = std::move(literal);
    return true;
}

TTranslation TranslateTokens(const QString& text, const TRewriteContext& context, bool literalRows, TLiteralShapes* shapes)
{
    TTranslation result;
    // Load scripts' INSERTs of literal rows are read straight from the text, their rows never
    // becoming tokens; every other statement is tokenized whole.
    TSqlTokens tokens;
    auto scanned = std::make_shared<TLiteralRows>();
    int scannedOffset = -1;
    // Oracle's limits are checked on the same tokens: the rows the scanner read hold only closed
    // strings and numbers within NUMBER's range, so only the text before them is left to check.
    if (!literalRows || !ScanLiteralRows(text, tokens, scannedOffset, *scanned)) {
        scanned.reset();
        tokens = TokenizeSql(text);
        CheckStatementLimits(text, tokens);
    } else {
        CheckStatementLimits(text.left(scannedOffset), tokens);
    }
    if (scanned && (IsEngineStatement(tokens) || IsDdlStatement(tokens)))
        return TranslateTokens(text, context, false, shapes);
    RefuseDeepNesting(tokens);
    if (IsEngineStatement(tokens)) {
        result.Kind = TStatementKind::Engine;
        result.Tokens = std::move(tokens);
        return result;
    }
    while (!tokens.isEmpty() && (tokens.back().IsOperator(QLatin1StringView(";")) || tokens.back().IsOperator(QLatin1StringView("/"))))
        tokens.removeLast();
    if (IsDdlStatement(tokens)) {
        result.Kind = TStatementKind::Engine;
        result.Tokens = std::move(tokens);
        return result;
    }
    if (tokens.isEmpty())
        throw TRejection{900, QStringLiteral("invalid SQL statement"), 0};
    for (const TSqlToken& t : tokens)
        if (t.Kind == TSqlTokenKind::QuotedName)
            result.QuotedNames.insert(t.Name());
    result.Kind = ClassifyFirstWord(tokens);
    if (scanned && result.Kind != TStatementKind::Dml)
        return TranslateTokens(text, context, false, shapes);
    if (result.Kind == TStatementKind::Query || result.Kind == TStatementKind::Dml)
        RefuseSecondStatement(tokens);
    switch (result.Kind) {
    case TStatementKind::Ddl:
        if (ParseSynonym(tokens, context, result))
            return result;
        if (tokens.size() > 1 && tokens[0].IsWord(QLatin1StringView("ALTER")) && tokens[1].IsWord(QLatin1StringView("SESSION"))) {
            if (!ParseAlterSession(tokens, result.SessionParameters))
                throw TRejection{922, QStringLiteral("missing or invalid option"), OffsetAt(tokens, 2)};
            result.Kind = TStatementKind::Session;
            return result;
        }
        try {
            if (const int query = CreateTableQueryStart(tokens); query > 0) {
                TGeneratedSql generated = TranslateCreateTableQuery(tokens, query, context);
                result.Sql = std::move(generated.Sql);
                result.Positions = std::move(generated.Positions);
                return result;
            }
            if (!tokens[0].IsWord(QLatin1StringView("TRUNCATE")))
                RefuseDdl(tokens);
            tokens = ReadTruncateTable(tokens, context);
        } catch (const TResolveError& error) {
            throw TRejection{error.Code, error.Text, error.Offset};
        }
        NoteDmlTable(tokens, context, result);
        result.DmlEvent = QStringLiteral("TRUNCATE"); // run as DDL, past the table's triggers
        TranslateDmlTree(tokens, context, result);
        return result;
    case TStatementKind::Query: {
        result.ForUpdate = RemoveForUpdate(tokens);
        std::optional<TResolvedQuery> resolved;
        try {
            resolved = ResolveQueryTokens(tokens, context);
        } catch (const TResolveError& error) {
            throw TRejection{error.Code, error.Text, error.Offset};
        }
        if (!resolved || !resolved->Tree)
            RefuseUnwritten(tokens);
        result.QuotedNames += resolved->Resolution.CasedColumns;
        std::optional<TGeneratedSql> generated;
        try {
            generated = GenerateQuery(*resolved->Tree, tokens, resolved->Resolution, context);
        } catch (const TResolveError& error) {
            throw TRejection{error.Code, error.Text, error.Offset};
        }
        if (!generated)
            RefuseUnwritten(tokens);
        result.ColumnTypes = TTypeScope(tokens, context.Tables, context.DateFormat).ResultTypes();
        result.Sql = std::move(generated->Sql);
        result.Positions = std::move(generated->Positions);
        return result;
    }
    case TStatementKind::Dml:
        // SAVEPOINT name is SQLite's as written.
        if (tokens[0].IsWord(QLatin1StringView("SAVEPOINT"))) {
            if (tokens.size() < 2 || (tokens[1].Kind != TSqlTokenKind::Word && tokens[1].Kind != TSqlTokenKind::QuotedName))
                throw TRejection{931, QStringLiteral("missing identifier"), OffsetAt(tokens, 1)};
            if (tokens.size() > 2)
                throw TRejection{933, QStringLiteral("SQL command not properly ended"), OffsetAt(tokens, 2)};
            result.Sql = RenderTokens(tokens, &result.Positions);
            return result;
        }
        if (IsCompoundDml(tokens)) {
            result.Kind = TStatementKind::Compound;
            try {
                result.Steps = CompoundSteps(tokens, context);
            } catch (const TResolveError& error) {
                throw TRejection{error.Code, error.Text, error.Offset};
            }
            return result;
        }
        // Oracle's DELETE may leave out FROM.
        if (tokens[0].IsWord(QLatin1StringView("DELETE")) && tokens.size() > 1 && !tokens[1].IsWord(QLatin1StringView("FROM")))
            tokens.insert(1, MakeWord(QStringLiteral("FROM"), tokens[1].Offset));
        NoteDmlTable(tokens, context, result);
        if (scanned) {
            if (TranslateLiteralRows(text, tokens, scannedOffset, scanned, context, shapes, result))
                return result;
            return TranslateTokens(text, context, false, shapes);
        }
        if (const int rows = LiteralRowsStart(tokens); rows > 0 && literalRows) {
            auto literal = std::make_shared<TLiteralRows>();
            if (ReadLiteralRows(tokens, rows, *literal)
                && TranslateLiteralRows(text, tokens.mid(0, rows), tokens[rows].Offset, literal, context, shapes, result))
                return result;
        }
        TranslateDmlTree(tokens, context, result);
        return result;
    case TStatementKind::Commit:
    case TStatementKind::Rollback: {
        TTransactionControl control;
        try {
            control = ReadTransactionControl(tokens);
        } catch (const TResolveError& error) {
            throw TRejection{error.Code, error.Text, error.Offset};
        }
        if (control.ToSavepoint) {
            result.Kind = TStatementKind::Dml; // ROLLBACK TO SAVEPOINT stays in the transaction
            result.Sql = std::move(control.Sql);
            result.Positions = std::move(control.Positions);
        }
        return result;
    }
    case TStatementKind::NoOp:
        return result;
    default:
        break;
    }
    result.Sql = RenderTokens(tokens, &result.Positions);
    return result;
}

} // namespace

int TTranslation::OriginalPosition(int sqlPosition) const
{
    auto it = std::upper_bound(Positions.begin(), Positions.end(), sqlPosition,
                               [](int position, const QPair<int, int>& entry) { return position < entry.first; });
    if (it == Positions.begin())
        return Positions.isEmpty() ? -1 : Positions.front().second;
    return std::prev(it)->second;
}

QString RenderTokens(const TSqlTokens& tokens, QList<QPair<int, int>>* positions)
{
    QString sql;
    for (int i = 0; i < tokens.size(); ++i) {
        if (i > 0 && NeedsBlank(tokens[i - 1], tokens[i]))
            sql += u' ';
        if (positions)
            positions->append({int(sql.size()), tokens[i].Offset});
        sql += tokens[i].Text;
    }
    return sql;
}

QString TranslateSqlExpression(const QString& text, const TRewriteContext& context)
{
    TRewriteContext standAlone = context;
    standAlone.StatementClock = false;
    try {
        // The forms a query's transformations rewrite (comparisons with ANY or ALL, JSON
        // functions, ...) are read in the expression as in the select list of a query of it.
        TSqlTokens tokens = TokenizeSql(text);
        if (!tokens.isEmpty()) {
            tokens.prepend(MakeWord(QStringLiteral("SELECT"), tokens[0].Offset));
            TransformQueryForms(tokens, standAlone.Tables, standAlone.Views, TColumnSources(), true);
            tokens.removeFirst();
        }
        return GenerateExpression(tokens, standAlone);
    } catch (const TResolveError& error) {
        // The position within the expression is none of the statement that holds it.
        if (error.Code == 0)
            throw TEngineError(0, error.Text);
        throw TEngineError::Oracle(error.Code, error.Text);
    }
}

TTranslation TranslateStatement(const QString& text, const TRewriteContext& context, bool literalRows, TLiteralShapes* shapes)
{
    try {
        return TranslateTokens(text, context, literalRows, shapes);
    } catch (const TRejection& rejection) {
        int line = 0;
        int column = 0;
        LineAndColumn(text, rejection.Offset, line, column);
        const QString message = rejection.Code == 6550
                                    ? QStringLiteral("line %1, column %2:\n%3").arg(line).arg(column).arg(rejection.Text)
                                    : rejection.Text;
        if (rejection.Code == 0) // the engine's own message, complete with its prefix
            throw TEngineError(0, message, line, column);
        throw TEngineError::Oracle(rejection.Code, message, line, column);
    }
}
