// The reader of JSON_TABLE(document [FORMAT JSON] [, path] [ERROR|NULL ON ERROR] [TYPE(STRICT|LAX)]
// [ERROR|NULL ON EMPTY] COLUMNS (column, ...)). A column is "name FOR ORDINALITY", "name [type]
// [FORMAT JSON [wrapper]] [EXISTS] [PATH path] [... ON ERROR] [... ON EMPTY]" or "NESTED [PATH]
// path COLUMNS (...)"; a path is a string, or written bare after PATH or NESTED (items[*].name),
// and a column without one reads the member of its name.
#include "engine/sql/parse/JsonTableParser.h"

#include "engine/sql/parse/SqlParser.h"
#include "engine/sql/parse/TokenCursor.h"

namespace {

class TJsonTableReader : private TTokenCursor
{
public:
    TJsonTableReader(const TSqlTokens& tokens, int& position, const std::function<TExpr()>& expression)
        : TTokenCursor(tokens, position)
        , ReadExpression(expression)
    {
    }

    // JSON_VALUE's clauses after its path, up to end: [RETURNING type] [... ON ERROR] [... ON EMPTY].
    TJsonColumn ValueClauses(int end)
    {
        TJsonColumn column;
        if (TakeWord("RETURNING"))
            ColumnType(column);
        ColumnFallbacks(column);
        if (P != end)
            Fail("ON ERROR or ON EMPTY expected");
        return column;
    }

    std::shared_ptr<TJsonTable> Read()
    {
        auto table = std::make_shared<TJsonTable>();
        Expect("(");
        table->Document = std::make_shared<TExpr>(ReadExpression());
        if (Word("FORMAT") && Word("JSON", 1))
            P += 2;
        if (TakeOp(","))
            table->Path = Path();
        for (;;) {
            if (Word("TYPE") && Op("(", 1)) {
                P += 2;
                if (!TakeWord("STRICT") && !TakeWord("LAX"))
                    Fail("STRICT or LAX expected");
                Expect(")");
                continue;
            }
            TJsonFallback fallback;
            bool onError = false;
            if (!Fallback(fallback, onError))
                break;
            if (onError)
                table->OnError = fallback;
        }
        table->Columns = Columns();
        Expect(")");
        return table;
    }

private:
    const std::function<TExpr()>& ReadExpression;

    [[noreturn]] void Fail(const char* what) const
    {
        if (P >= T.size())
            throw TParseFailure{QString(), OffsetHere(), 907, QStringLiteral("missing right parenthesis")};
        throw TParseFailure{QLatin1StringView(what), OffsetHere(), 904, QStringLiteral("invalid identifier")};
    }
    void Expect(const char* op)
    {
        if (TakeOp(op))
            return;
        if (qstrcmp(op, ")") == 0)
            throw TParseFailure{QString(), OffsetHere(), 907, QStringLiteral("missing right parenthesis")};
        Fail("bracket expected");
    }

    // A path: a string, or a bare one (name[*].name) that stands for "$." and its text.
    QString Path()
    {
        if (P < T.size() && T[P].Kind == TSqlTokenKind::String)
            return StringTokenValue(T[P++]);
        QString path = QStringLiteral("$");
        bool member = true;
        while (P < T.size()) {
            if (member && (T[P].Kind == TSqlTokenKind::Word || T[P].Kind == TSqlTokenKind::QuotedName)) {
                path += u'.' + T[P].Text;
                ++P;
                member = false;
            } else if (!member && TakeOp(".")) {
                member = true;
            } else if (Op("[")) {
                while (P < T.size() && !Op("]"))
                    path += T[P++].Text;
                Expect("]");
                path += u']';
            } else {
                break;
            }
        }
        if (path == QLatin1String("$") || member)
            Fail("path expected");
        return path;
    }

    // [ERROR|NULL|DEFAULT literal|TRUE|FALSE|EMPTY [ARRAY|OBJECT]] ON ERROR|EMPTY; false, reading
    // nothing, when none stands here.
    bool Fallback(TJsonFallback& fallback, bool& onError)
    {
        const int begin = P;
        if (TakeWord("DEFAULT")) {
            if (P >= T.size() || (T[P].Kind != TSqlTokenKind::String && T[P].Kind != TSqlTokenKind::Number && !Op("-")))
                Fail("literal expected");
            QString sign = TakeOp("-") ? QStringLiteral("-") : QString();
            fallback.Answer = QStringLiteral("DEFAULT");
            fallback.DefaultText = T[P].Kind == TSqlTokenKind::String;
            fallback.Default = fallback.DefaultText ? StringTokenValue(T[P]) : sign + T[P].Text;
            ++P;
        } else if (Word("EMPTY") && (Word("ARRAY", 1) || Word("OBJECT", 1))) {
            fallback.Answer = QStringLiteral("EMPTY ") + T[P + 1].Name();
            P += 2;
        } else if (Word("EMPTY") && Word("ON", 1)) {
            fallback.Answer = QStringLiteral("EMPTY ARRAY");
            ++P;
        } else if (Word("ERROR") || Word("NULL") || Word("TRUE") || Word("FALSE")) {
            fallback.Answer = T[P++].Name();
        } else {
            return false;
        }
        if (!TakeWord("ON") || !(Word("ERROR") || Word("EMPTY"))) {
            P = begin;
            return false;
        }
        onError = T[P++].IsWord(QLatin1StringView("ERROR"));
        return true;
    }

    std::vector<TJsonColumn> Columns()
    {
        if (!TakeWord("COLUMNS"))
            Fail("COLUMNS expected");
        const bool bracketed = TakeOp("(");
        std::vector<TJsonColumn> columns;
        do
            columns.push_back(Column());
        while (TakeOp(","));
        if (bracketed)
            Expect(")");
        return columns;
    }

    // A type: VARCHAR2(n [BYTE|CHAR]), NUMBER(p, s), DATE, TIMESTAMP [WITH [LOCAL] TIME ZONE], ...,
    // and TRUNCATE after it.
    void ColumnType(TJsonColumn& column)
    {
        column.Type = T[P++].Text.toUpper();
        if (column.Type == QLatin1String("TIMESTAMP") && Word("WITH"))
            P += Word("LOCAL", 1) ? 4 : 3; // WITH [LOCAL] TIME ZONE
        if (TakeOp("(")) {
            if (P >= T.size() || T[P].Kind != TSqlTokenKind::Number)
                Fail("size expected");
            column.Size = T[P++].Text.toInt();
            if (TakeOp(",")) {
                const bool negative = TakeOp("-");
                if (P >= T.size() || T[P].Kind != TSqlTokenKind::Number)
                    Fail("scale expected");
                column.Scale = T[P++].Text.toInt() * (negative ? -1 : 1);
            }
            if (!TakeWord("BYTE"))
                TakeWord("CHAR");
            Expect(")");
        }
        if (TakeWord("TRUNCATE"))
            column.Truncate = true;
    }

    TJsonColumn Column()
    {
        TJsonColumn column;
        if (Word("NESTED") && !Word("FOR", 1) && !Op(",", 1)) {
            ++P;
            column.Kind = TJsonColumn::Nested;
            TakeWord("PATH");
            column.Path = Path();
            column.Columns = Columns();
            return column;
        }
        if (P >= T.size() || (T[P].Kind != TSqlTokenKind::Word && T[P].Kind != TSqlTokenKind::QuotedName))
            Fail("column name expected");
        column.Name = T[P].Name();
        column.WrittenName = T[P].Kind == TSqlTokenKind::QuotedName ? column.Name : T[P].Text;
        ++P;
        if (Word("FOR") && Word("ORDINALITY", 1)) {
            P += 2;
            column.Kind = TJsonColumn::Ordinality;
            return column;
        }
        if (P < T.size() && T[P].Kind == TSqlTokenKind::Word && !Word("FORMAT") && !Word("EXISTS") && !Word("PATH"))
            ColumnType(column);
        if (Word("FORMAT") && Word("JSON", 1)) {
            P += 2;
            column.Kind = TJsonColumn::Query;
            if (Word("WITH") || Word("WITHOUT")) {
                const bool with = TakeWord("WITH");
                if (!with)
                    ++P;
                column.Wrapper = !with ? 0 : TakeWord("CONDITIONAL") ? 2 : (TakeWord("UNCONDITIONAL"), 1);
                TakeWord("ARRAY");
                if (!TakeWord("WRAPPER"))
                    Fail("WRAPPER expected");
            }
        }
        if (TakeWord("EXISTS"))
            column.Kind = TJsonColumn::Exists;
        column.Path = TakeWord("PATH") ? Path() : QStringLiteral("$.") + column.WrittenName;
        ColumnFallbacks(column);
        return column;
    }

    void ColumnFallbacks(TJsonColumn& column)
    {
        for (;;) {
            TJsonFallback fallback;
            bool onError = false;
            if (!Fallback(fallback, onError))
                break;
            if (onError) {
                column.OnError = fallback;
                column.HasOnError = true;
            } else {
                column.OnEmpty = fallback;
            }
        }
    }
};

} // namespace

std::shared_ptr<TJsonTable> ReadJsonTable(const TSqlTokens& tokens, int& position, const std::function<TExpr()>& expression)
{
    return TJsonTableReader(tokens, position, expression).Read();
}

TJsonColumn ReadJsonValueClauses(const TSqlTokens& tokens, int begin, int end)
{
    int position = begin;
    const std::function<TExpr()> none;
    return TJsonTableReader(tokens, position, none).ValueClauses(end);
}
