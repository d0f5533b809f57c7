// Recursive descent over the tokens of one unit; expressions and SQL statements are only
// delimited here (their text runs through the SQL pipeline later).
#include "engine/plsql/PlsqlParser.h"

#include "engine/EngineError.h"

#include <QScopeGuard>

namespace {

// A syntax error at a token, turned into ORA-06550 by the entry points.
struct TSyntaxError
{
    int Token;
    QString Message;
};

class TPlsqlParser
{
public:
    explicit TPlsqlParser(TPlsqlUnit& unit)
        : Unit(unit)
        , T(unit.Tokens)
    {
    }

    void ParseAnonymous()
    {
        if (IsWord("DECLARE")) {
            ++I;
            ParseDeclarations(Unit.Block);
        }
        ParseBody(Unit.Block);
        ExpectEnd();
    }

    // CREATE [OR REPLACE] [EDITIONABLE | NONEDITIONABLE], in front of every stored unit.
    void ParseCreatePrefix()
    {
        Expect("CREATE");
        if (IsWord("OR")) {
            ++I;
            Expect("REPLACE");
            Unit.OrReplace = true;
        }
        if (IsWord("EDITIONABLE") || IsWord("NONEDITIONABLE"))
            ++I;
    }

    void ParseProcedure()
    {
        ParseCreatePrefix();
        Unit.IsFunction = IsWord("FUNCTION");
        InFunction = Unit.IsFunction;
        if (!Unit.IsFunction && !IsWord("PROCEDURE"))
            Fail(I);
        ++I;
        Unit.Name = Name();
        if (IsOperator(".")) {
            ++I;
            Unit.Name = Name();
        }
        if (IsOperator("("))
            ParseParameters();
        if (Unit.IsFunction) {
            Expect("RETURN");
            Unit.ReturnType = ParseType(true);
        }
        // Options that change nothing for the engine.
        while (IsWord("AUTHID") || IsWord("DETERMINISTIC") || IsWord("PARALLEL_ENABLE") || IsWord("RESULT_CACHE"))
            I += IsWord("AUTHID") ? 2 : 1;
        if (!IsWord("IS") && !IsWord("AS"))
            Fail(I);
        ++I;
        ParseDeclarations(Unit.Block);
        ParseBody(Unit.Block);
        ExpectEnd();
    }

    // CREATE [OR REPLACE] PACKAGE [BODY] name IS|AS declarations [BEGIN statements] END [name];
    void ParsePackage()
    {
        ParseCreatePrefix();
        Expect("PACKAGE");
        Unit.IsPackage = true;
        Unit.IsPackageBody = IsWord("BODY");
        if (Unit.IsPackageBody)
            ++I;
        Unit.Name = Name();
        if (IsOperator(".")) {
            ++I;
            Unit.Name = Name();
        }
        while (!Unit.IsPackageBody && IsWord("AUTHID"))
            I += 2;
        if (!IsWord("IS") && !IsWord("AS"))
            Fail(I);
        ++I;
        ParseDeclarations(Unit.Block);
        if (Unit.IsPackageBody && IsWord("BEGIN"))
            ParseBody(Unit.Block);
        ExpectEnd();
    }

private:
    // PROCEDURE|FUNCTION name [(parameters)] [RETURN type] followed by ";" (a declaration) or,
    // outside a package header, by IS|AS and the subprogram's block. Members of one name are
    // overloads; two of the same parameter types are refused.
    void ParseSubprogram(TPlsqlBlock& block)
    {
        TPlsqlSubprogram subprogram;
        subprogram.Start = I;
        subprogram.IsFunction = IsWord("FUNCTION");
        ++I;
        const int nameToken = I;
        subprogram.Name = Name();
        auto overloads = [&](bool withBlock) {
            for (const TPlsqlSubprogram& other : block.Subprograms)
                if (other.Name == subprogram.Name && (other.Block != nullptr) == withBlock
                    && other.Parameters.size() == subprogram.Parameters.size()) {
                    bool same = true;
                    for (int p = 0; p < other.Parameters.size(); ++p)
                        same = same && other.Parameters[p].Type.Family == subprogram.Parameters[p].Type.Family;
                    if (same)
                        Fail(nameToken);
                }
        };
        if (IsOperator("("))
            subprogram.Parameters = ParameterList();
        if (subprogram.IsFunction) {
            Expect("RETURN");
            subprogram.ReturnType = ParseType(true);
        }
        while (IsWord("DETERMINISTIC") || IsWord("PARALLEL_ENABLE") || IsWord("RESULT_CACHE"))
            ++I;
        if (IsOperator(";")) {
            ++I;
            overloads(false);
            block.Subprograms.append(subprogram);
            return;
        }
        overloads(true);
        const bool header = Unit.IsPackage && !Unit.IsPackageBody && &block == &Unit.Block;
        if (header || (!IsWord("IS") && !IsWord("AS")))
            Fail(I);
        ++I;
        subprogram.Block = std::make_shared<TPlsqlBlock>();
        const bool inFunction = InFunction;
        InFunction = subprogram.IsFunction;
        ParseDeclarations(*subprogram.Block);
        ParseBody(*subprogram.Block);
        InFunction = inFunction;
        Expect("END");
        if (I < T.size() && (T[I].Kind == TSqlTokenKind::Word || T[I].Kind == TSqlTokenKind::QuotedName))
            ++I;
        ExpectOperator(";");
        block.Subprograms.append(subprogram);
    }

    bool IsWord(const char* word, int at = -1) const
    {
        const int k = at < 0 ? I : at;
        return k < T.size() && T[k].IsWord(QLatin1StringView(word));
    }
    bool IsOperator(const char* op, int at = -1) const
    {
        const int k = at < 0 ? I : at;
        return k < T.size() && T[k].IsOperator(QLatin1StringView(op));
    }

    // expected: the symbols that could have stood there, which Oracle lists after the one met
    // (words in lower case); none for a construct the engine does not run.
    [[noreturn]] void Fail(int at, const QString& expected = QString()) const
    {
        const QString symbol = at < T.size() ? T[at].Text : QStringLiteral("end-of-file");
        QString message = QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(symbol);
        if (!expected.isEmpty())
            message += QStringLiteral(" when expecting one of the following:\n\n   ") + expected;
        throw TSyntaxError{at, message};
    }

    void Expect(const char* word)
    {
        if (!IsWord(word))
            Fail(I, QString::fromLatin1(word).toLower());
        ++I;
    }
    void ExpectOperator(const char* op)
    {
        if (!IsOperator(op))
            Fail(I, QString::fromLatin1(op));
        ++I;
    }

    QString Name()
    {
        if (I >= T.size() || (T[I].Kind != TSqlTokenKind::Word && T[I].Kind != TSqlTokenKind::QuotedName))
            Fail(I);
        return T[I++].Name();
    }

    // The tokens from I up to (not including) the first token at bracket depth 0 for which
    // stop holds; I is left on that token.
    template <class TStop>
    TPlsqlRange Until(TStop&& stop)
    {
        TPlsqlRange range{I, I};
        int depth = 0;
        while (I < T.size()) {
            if (depth == 0 && stop(I))
                break;
            if (IsOperator("("))
                ++depth;
            else if (IsOperator(")"))
                --depth;
            else if (IsOperator(";"))
                break;
            ++I;
        }
        if (I >= T.size())
            Fail(I);
        range.End = I;
        if (range.IsEmpty())
            Fail(I);
        return range;
    }
    TPlsqlRange UntilWord(const char* word)
    {
        TPlsqlRange range = Until([&](int k) { return IsWord(word, k); });
        if (!IsWord(word))
            Fail(I, QString::fromLatin1(word).toLower());
        return range;
    }
    TPlsqlRange UntilSemicolon()
    {
        TPlsqlRange range = Until([](int) { return false; });
        ++I;
        return range;
    }

    // SQLCODE and SQLERRM belong to PL/SQL: a SQL statement (or a cursor's query) that names one
    // is refused before the unit runs, as Oracle's compiler refuses it.
    void RefuseErrorFunctions(TPlsqlRange statement) const
    {
        for (int k = statement.Begin; k < statement.End; ++k)
            if ((T[k].IsWord(QLatin1StringView("SQLCODE")) || T[k].IsWord(QLatin1StringView("SQLERRM"))) && !(k > statement.Begin && IsOperator(".", k - 1)))
                throw TSyntaxError{k, QStringLiteral("PLS-00231: function '%1' may not be used in SQL").arg(T[k].Name())};
    }

    // The END of a unit: END [name] ; and nothing after it but a "/".
    void ExpectEnd()
    {
        Expect("END");
        if (I < T.size() && (T[I].Kind == TSqlTokenKind::Word || T[I].Kind == TSqlTokenKind::QuotedName))
            ++I;
        ExpectOperator(";");
        while (IsOperator("/"))
            ++I;
        if (I < T.size())
            Fail(I);
    }

    // userTypes: a name the engine does not know as a type may be a declared TYPE, resolved when
    // the unit is checked; elsewhere it is refused here.
    TPlsqlType ParseType(bool userTypes = false)
    {
        static const QStringList numbers = {"NUMBER", "NUMERIC", "DECIMAL", "DEC", "FLOAT", "REAL", "DOUBLE", "BINARY_DOUBLE", "BINARY_FLOAT"};
        static const QStringList integers = {"INTEGER", "INT", "SMALLINT", "PLS_INTEGER", "BINARY_INTEGER", "NATURAL", "NATURALN", "POSITIVE", "POSITIVEN", "SIMPLE_INTEGER"};
        static const QStringList texts = {"VARCHAR2", "VARCHAR", "CHAR", "NCHAR", "NVARCHAR2", "STRING", "CLOB", "NCLOB", "LONG"};
        static const QStringList dates = {"DATE", "TIMESTAMP"};
        static const QStringList others = {"BOOLEAN", "RAW", "BLOB", "ROWID", "UROWID", "SYS_REFCURSOR"};
        TPlsqlType type;
        const int start = I;
        const QString first = Name();
        // t.column%TYPE and t%ROWTYPE take whatever the value is.
        int k = I;
        while (IsOperator(".", k) && k + 1 < T.size())
            k += 2;
        if (IsOperator("%", k) && (IsWord("TYPE", k + 1) || IsWord("ROWTYPE", k + 1))) {
            if (IsWord("ROWTYPE", k + 1)) {
                type.RowTypeOf = T[k - 1].Name();
                type.Name = QStringLiteral("PL/SQL RECORD");
            }
            I = k + 2;
            return type;
        }
        type.Name = first == QLatin1String("INT") ? QStringLiteral("INTEGER") : first;
        const bool known = numbers.contains(first) || integers.contains(first) || texts.contains(first) || dates.contains(first)
                           || others.contains(first);
        if (!known && userTypes) {
            type.UserType = first;
            type.UserTypeToken = start;
            if (IsOperator(".") && I + 1 < T.size()) {
                ++I;
                type.UserType += u'.' + Name();
            }
            type.Name = type.UserType;
            return type;
        }
        if (numbers.contains(first))
            type.Family = TPlsqlType::Number;
        else if (integers.contains(first))
            type.Family = TPlsqlType::Integer;
        else if (texts.contains(first))
            type.Family = TPlsqlType::Text;
        else if (dates.contains(first))
            type.Family = TPlsqlType::Date;
        else if (first == QLatin1String("BOOLEAN"))
            type.Family = TPlsqlType::Boolean;
        else if (first == QLatin1String("SYS_REFCURSOR"))
            type.Family = TPlsqlType::Cursor;
        else if (!others.contains(first))
            throw TSyntaxError{start, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(first)};
        if (first == QLatin1String("DOUBLE") && IsWord("PRECISION"))
            ++I;
        if (IsOperator("(")) {
            ++I;
            if (I < T.size() && T[I].Kind == TSqlTokenKind::Number && type.Family == TPlsqlType::Text)
                type.Length = T[I].Text.toInt();
            while (I < T.size() && !IsOperator(")"))
                ++I;
            ExpectOperator(")");
        }
        if (IsWord("WITH")) { // TIMESTAMP WITH [LOCAL] TIME ZONE
            while (I < T.size() && !IsWord("ZONE"))
                ++I;
            Expect("ZONE");
        }
        return type;
    }

    // RECORD (fields) | TABLE OF type [INDEX BY key] | VARRAY(n) OF type | VARYING ARRAY(n) OF type.
    std::shared_ptr<const TPlsqlTypeDefinition> ParseTypeDefinition()
    {
        auto definition = std::make_shared<TPlsqlTypeDefinition>();
        // A field or element of a declared TYPE: a scalar, %TYPE or %ROWTYPE, or (for an element)
        // a record type. A field may be NOT NULL with a default; an element may not.
        auto elementType = [&](bool userTypes) {
            const TPlsqlType type = ParseType(userTypes);
            if (IsWord("NOT"))
                Fail(I);
            return type;
        };
        auto fieldType = [&] {
            TPlsqlType type = ParseType(false);
            if (IsWord("NOT")) {
                ++I;
                Expect("NULL");
                type.NotNull = true;
                if (!IsOperator(":=") && !IsWord("DEFAULT"))
                    throw TSyntaxError{I, QStringLiteral("PLS-00218: a variable declared NOT NULL must have an initialization assignment")};
            }
            return type;
        };
        if (IsWord("REF")) {
            ++I;
            Expect("CURSOR");
            definition->Kind = TPlsqlTypeDefinition::RefCursor;
            if (IsWord("RETURN")) {
                ++I;
                definition->Element = ParseType(true);
            }
            return definition;
        }
        if (IsWord("RECORD")) {
            ++I;
            ExpectOperator("(");
            while (true) {
                TPlsqlParameter field;
                field.Name = Name();
                field.Type = fieldType();
                field.Default = ParseDefault();
                definition->Fields.append(field);
                if (IsOperator(")"))
                    break;
                ExpectOperator(",");
            }
            ++I;
            return definition;
        }
        if (IsWord("TABLE")) {
            ++I;
            Expect("OF");
            definition->Kind = TPlsqlTypeDefinition::Nested;
            definition->Element = elementType(true);
            if (IsWord("INDEX")) {
                ++I;
                Expect("BY");
                definition->Kind = TPlsqlTypeDefinition::Associative;
                const int keyToken = I;
                const TPlsqlType key = ParseType();
                if (key.Name == QLatin1String("VARCHAR2") || key.Name == QLatin1String("VARCHAR") || key.Name == QLatin1String("STRING")) {
                    if (key.Length <= 0)
                        Fail(keyToken + 1);
                    definition->IndexByText = true;
                    definition->KeyLength = key.Length;
                } else if (key.Name != QLatin1String("PLS_INTEGER") && key.Name != QLatin1String("BINARY_INTEGER")) {
                    Fail(keyToken);
                }
            }
            return definition;
        }
        if (IsWord("VARYING") && IsWord("ARRAY", I + 1))
            ++I;
        if (!IsWord("VARRAY") && !IsWord("ARRAY"))
            Fail(I);
        ++I;
        ExpectOperator("(");
        if (I >= T.size() || T[I].Kind != TSqlTokenKind::Number || T[I].Text.toLongLong() <= 0)
            Fail(I);
        definition->Kind = TPlsqlTypeDefinition::Varray;
        definition->Limit = T[I++].Text.toLongLong();
        ExpectOperator(")");
        Expect("OF");
        definition->Element = elementType(true);
        return definition;
    }

    // [USING [IN | OUT | IN OUT] argument, ...] of dynamic SQL: the modes go to ArgumentNames.
    void ParseUsing(TPlsqlStatement& s)
    {
        if (!IsWord("USING"))
            return;
        ++I;
        do {
            if (IsOperator(","))
                ++I;
            QString mode = QStringLiteral("IN");
            if (IsWord("IN") && IsWord("OUT", I + 1)) {
                mode = QStringLiteral("IN OUT");
                I += 2;
            } else if (IsWord("IN") || IsWord("OUT")) {
                mode = T[I++].Text.toUpper();
            }
            s.ArgumentNames << mode;
            s.Arguments << Until([&](int k) { return IsOperator(",", k) || IsWord("RETURNING", k) || IsWord("RETURN", k); });
        } while (IsOperator(","));
    }

    // [BULK COLLECT] INTO targets, up to the next stop word or ";".
    void ParseInto(TPlsqlStatement& s, const char* stop)
    {
        if (IsWord("BULK") && IsWord("COLLECT", I + 1)) {
            s.Bulk = true;
            I += 2;
        }
        Expect("INTO");
        do {
            if (IsOperator(","))
                ++I;
            s.Into.append(Until([&](int k) { return IsOperator(",", k) || IsWord(stop, k); }));
        } while (IsOperator(","));
    }

    TPlsqlRange ParseDefault()
    {
        if (IsOperator(":=") || IsWord("DEFAULT")) {
            ++I;
            return Until([&](int k) { return IsOperator(",", k) || IsOperator(")", k); });
        }
        return {};
    }

    void ParseParameters() { Unit.Parameters = ParameterList(); }

    QList<TPlsqlParameter> ParameterList()
    {
        QList<TPlsqlParameter> parameters;
        ExpectOperator("(");
        while (true) {
            TPlsqlParameter p;
            p.Name = Name();
            if (IsWord("IN")) {
                ++I;
                p.Out = IsWord("OUT");
                if (p.Out)
                    ++I;
            } else if (IsWord("OUT")) {
                ++I;
                p.In = false;
                p.Out = true;
            }
            p.NoCopy = IsWord("NOCOPY");
            if (p.NoCopy)
                ++I;
            p.Type = ParseType(true);
            p.Default = ParseDefault();
            parameters.append(p);
            if (IsOperator(")"))
                break;
            ExpectOperator(",");
        }
        ++I;
        return parameters;
    }

    // In a package's own declarations (block is the unit's), END closes them and subprograms
    // may be declared.
    void ParseDeclarations(TPlsqlBlock& block)
    {
        const bool package = Unit.IsPackage && &block == &Unit.Block;
        while (I < T.size() && !IsWord("BEGIN") && !(package && IsWord("END"))) {
            if (IsWord("PROCEDURE") || IsWord("FUNCTION")) {
                ParseSubprogram(block);
                continue;
            }
            TPlsqlDeclaration d;
            d.Start = I;
            if (IsWord("PRAGMA")) {
                ++I;
                // The unit would need a transaction of its own beside the caller's; the engine's
                // file has one writer, which the caller's open changes may hold.
                if (IsWord("AUTONOMOUS_TRANSACTION"))
                    throw TSyntaxError{I, QStringLiteral("PLS-00999: implementation restriction (may be temporary) PRAGMA AUTONOMOUS_TRANSACTION: "
                                                         "a session of the embedded database has one transaction")};
                Expect("EXCEPTION_INIT");
                ExpectOperator("(");
                const QString name = Name();
                ExpectOperator(",");
                const bool negative = IsOperator("-");
                if (negative)
                    ++I;
                if (I >= T.size() || T[I].Kind != TSqlTokenKind::Number)
                    Fail(I);
                const int code = T[I++].Text.toInt();
                ExpectOperator(")");
                ExpectOperator(";");
                bool found = false;
                for (TPlsqlDeclaration& e : block.Declarations)
                    if (e.IsException && e.Name == name) {
                        e.ExceptionCode = negative ? code : -code;
                        found = true;
                    }
                if (!found)
                    throw TSyntaxError{d.Start, QStringLiteral("PLS-00109: unknown exception name '%1' in PRAGMA EXCEPTION_INIT").arg(name)};
                continue;
            }
            if (IsWord("CURSOR")) {
                ++I;
                d.Name = Name();
                d.IsCursor = true;
                if (IsOperator("("))
                    d.CursorParameters = ParameterList();
                if (IsWord("RETURN")) // RETURN rowtype: the query says it; a header without the query is refused
                    while (I < T.size() && !IsWord("IS") && !IsOperator(";"))
                        ++I;
                Expect("IS");
                d.Default = UntilSemicolon();
                RefuseErrorFunctions(d.Default);
                block.Declarations.append(d);
                continue;
            }
            if (IsWord("TYPE")) {
                ++I;
                d.Name = Name();
                if (!IsWord("IS") && !IsWord("AS"))
                    Fail(I);
                ++I;
                d.TypeDefinition = ParseTypeDefinition();
                ExpectOperator(";");
                block.Declarations.append(d);
                continue;
            }
            static const char* const unsupported[] = {"SUBTYPE"};
            for (const char* word : unsupported)
                if (IsWord(word))
                    Fail(I);
            d.Name = Name();
            if (IsWord("EXCEPTION")) {
                ++I;
                d.IsException = true;
            } else {
                if (IsWord("CONSTANT")) {
                    ++I;
                    d.Constant = true;
                }
                d.Type = ParseType(true);
                if (IsWord("NOT")) {
                    ++I;
                    Expect("NULL");
                    d.Type.NotNull = true;
                }
                if (IsOperator(":=") || IsWord("DEFAULT")) {
                    ++I;
                    d.Default = Until([](int) { return false; });
                } else if (d.Constant) {
                    Fail(I);
                } else if (d.Type.NotNull) {
                    throw TSyntaxError{I, QStringLiteral("PLS-00218: a variable declared NOT NULL must have an initialization assignment")};
                }
            }
            ExpectOperator(";");
            block.Declarations.append(d);
        }
    }

    void ParseBody(TPlsqlBlock& block)
    {
        Expect("BEGIN");
        block.Body = ParseStatements();
        if (block.Body.isEmpty())
            Fail(I);
        if (IsWord("EXCEPTION")) {
            ++I;
            while (IsWord("WHEN")) {
                ++I;
                TPlsqlHandler handler;
                handler.Names << Name();
                while (IsWord("OR")) {
                    ++I;
                    handler.Names << Name();
                }
                Expect("THEN");
                handler.Body = ParseStatements();
                block.Handlers.append(handler);
            }
            if (block.Handlers.isEmpty())
                Fail(I);
        }
    }

    // Statements up to a word that ends a statement list.
    TPlsqlStatements ParseStatements()
    {
        TPlsqlStatements statements;
        while (I < T.size() && !IsWord("END") && !IsWord("ELSIF") && !IsWord("ELSE") && !IsWord("EXCEPTION")
               && !IsWord("WHEN"))
            statements.append(ParseStatement());
        return statements;
    }

    void ExpectEndOf(const char* word)
    {
        Expect("END");
        Expect(word);
        ExpectOperator(";");
    }

    TPlsqlStatements ParseLoopBody()
    {
        Expect("LOOP");
        TPlsqlStatements body = ParseStatements();
        if (body.isEmpty())
            Fail(I);
        Expect("END");
        Expect("LOOP");
        ExpectEndName();
        return body;
    }

    // [<<label>> ...] statement
    TPlsqlStatement ParseStatement()
    {
        QStringList labels;
        while (IsOperator("<") && IsOperator("<", I + 1)) {
            I += 2;
            labels << Name();
            ExpectOperator(">");
            ExpectOperator(">");
        }
        TPlsqlStatement s = ParseUnlabelled();
        s.Labels = labels;
        return s;
    }

    // END [label] ; of a block or loop.
    void ExpectEndName()
    {
        if (I < T.size() && (T[I].Kind == TSqlTokenKind::Word || T[I].Kind == TSqlTokenKind::QuotedName) && !IsOperator(";"))
            ++I;
        ExpectOperator(";");
    }

    TPlsqlStatement ParseUnlabelled()
    {
        TPlsqlStatement s;
        s.Start = I;
        if (Depth >= MaxPlsqlNesting)
            throw TSyntaxError{I, QStringLiteral("PLS-00123: program too large")};
        ++Depth;
        const auto leave = qScopeGuard([this] { --Depth; });
        if (I >= T.size())
            Fail(I);
        const TSqlToken& t = T[I];
        auto simple = [&](TPlsqlStatementKind kind) {
            s.Kind = kind;
            ++I;
            if ((kind == TPlsqlStatementKind::Commit || kind == TPlsqlStatementKind::Rollback) && IsWord("WORK"))
                ++I;
            ExpectOperator(";");
            return s;
        };
        if (t.Kind == TSqlTokenKind::Bind && IsOperator(":=", I + 1)) {
            s.Kind = TPlsqlStatementKind::Assign;
            s.Target = t.Text;
            s.TargetToken = I;
            I += 2;
            s.Expression = UntilSemicolon();
            return s;
        }
        if (t.Kind != TSqlTokenKind::Word && t.Kind != TSqlTokenKind::QuotedName)
            Fail(I);
        const QString word = t.Kind == TSqlTokenKind::Word ? t.Text.toUpper() : QString();
        // PL/SQL statements the engine does not run are reported at their first word.
        static const QStringList unsupported = {"PIPE"};
        if (unsupported.contains(word))
            Fail(I);
        if (word == QLatin1String("NULL"))
            return simple(TPlsqlStatementKind::Null);
        if (word == QLatin1String("COMMIT"))
            return simple(TPlsqlStatementKind::Commit);
        if (word == QLatin1String("ROLLBACK") && !IsWord("TO", I + 1))
            return simple(TPlsqlStatementKind::Rollback);
        if (word == QLatin1String("RETURN")) {
            s.Kind = TPlsqlStatementKind::Return;
            ++I;
            if (!IsOperator(";")) {
                if (!InFunction)
                    throw TSyntaxError{s.Start, QStringLiteral("PLS-00372: In a procedure, RETURN statement cannot contain an expression")};
                s.Expression = UntilSemicolon();
                return s;
            }
            if (InFunction)
                throw TSyntaxError{s.Start, QStringLiteral("PLS-00503: RETURN <value> statement required for this return from function")};
            ExpectOperator(";");
            return s;
        }
        if (word == QLatin1String("BEGIN") || word == QLatin1String("DECLARE")) {
            s.Kind = TPlsqlStatementKind::Block;
            s.SubBlock = std::make_shared<TPlsqlBlock>();
            if (word == QLatin1String("DECLARE")) {
                ++I;
                ParseDeclarations(*s.SubBlock);
            }
            ParseBody(*s.SubBlock);
            Expect("END");
            ExpectEndName();
            return s;
        }
        if (word == QLatin1String("IF")) {
            s.Kind = TPlsqlStatementKind::If;
            do {
                ++I; // IF or ELSIF
                TPlsqlBranch branch;
                branch.Condition = UntilWord("THEN");
                ++I;
                branch.Body = ParseStatements();
                if (branch.Body.isEmpty())
                    Fail(I);
                s.Branches.append(branch);
            } while (IsWord("ELSIF"));
            if (IsWord("ELSE")) {
                ++I;
                TPlsqlBranch branch;
                branch.Body = ParseStatements();
                if (branch.Body.isEmpty())
                    Fail(I);
                s.Branches.append(branch);
            }
            ExpectEndOf("IF");
            return s;
        }
        if (word == QLatin1String("CASE")) {
            s.Kind = TPlsqlStatementKind::Case;
            ++I;
            if (!IsWord("WHEN"))
                s.Expression = UntilWord("WHEN");
            while (IsWord("WHEN")) {
                ++I;
                TPlsqlBranch branch;
                branch.Condition = UntilWord("THEN");
                ++I;
                branch.Body = ParseStatements();
                if (branch.Body.isEmpty())
                    Fail(I);
                s.Branches.append(branch);
            }
            if (s.Branches.isEmpty())
                Fail(I);
            if (IsWord("ELSE")) {
                ++I;
                TPlsqlBranch branch;
                branch.Body = ParseStatements();
                if (branch.Body.isEmpty())
                    Fail(I);
                s.Branches.append(branch);
            }
            ExpectEndOf("CASE");
            return s;
        }
        if (word == QLatin1String("OPEN") || word == QLatin1String("CLOSE") || word == QLatin1String("FETCH")) {
            s.Kind = word == QLatin1String("OPEN")    ? TPlsqlStatementKind::Open
                     : word == QLatin1String("CLOSE") ? TPlsqlStatementKind::Close
                                                      : TPlsqlStatementKind::Fetch;
            ++I;
            s.TargetToken = I;
            s.Cursor = Name();
            if (IsOperator(".")) { // a package's cursor
                ++I;
                s.Cursor += u'.' + Name();
            }
            if (s.Kind == TPlsqlStatementKind::Open && IsOperator("("))
                ParseArguments(s);
            if (s.Kind == TPlsqlStatementKind::Open && IsWord("FOR")) {
                ++I;
                s.Kind = TPlsqlStatementKind::OpenFor;
                s.Expression = Until([&](int k) { return IsWord("USING", k); });
                if (s.Expression.IsEmpty())
                    Fail(I);
                ParseUsing(s);
            }
            if (s.Kind == TPlsqlStatementKind::Fetch) {
                if (IsWord("BULK")) {
                    ++I;
                    Expect("COLLECT");
                    s.Bulk = true;
                }
                Expect("INTO");
                do {
                    if (IsOperator(","))
                        ++I;
                    s.Into.append(Until([&](int k) { return IsOperator(",", k) || (s.Bulk && IsWord("LIMIT", k)); }));
                } while (IsOperator(","));
                if (s.Bulk && IsWord("LIMIT")) {
                    ++I;
                    s.Expression = Until([](int) { return false; });
                }
            }
            ExpectOperator(";");
            return s;
        }
        if (word == QLatin1String("LOOP")) {
            s.Kind = TPlsqlStatementKind::Loop;
            s.Body = ParseLoopBody();
            return s;
        }
        if (word == QLatin1String("WHILE")) {
            s.Kind = TPlsqlStatementKind::While;
            ++I;
            s.Expression = UntilWord("LOOP");
            s.Body = ParseLoopBody();
            return s;
        }
        if (word == QLatin1String("FOR")) {
            ++I;
            s.TargetToken = I;
            s.Target = Name();
            Expect("IN");
            if (IsOperator("(") && (IsWord("SELECT", I + 1) || IsWord("WITH", I + 1))) {
                s.Kind = TPlsqlStatementKind::ForQuery;
                ++I;
                s.Expression = Until([&](int k) { return IsOperator(")", k); });
                ExpectOperator(")");
            } else if (I + 1 < T.size() && T[I].Kind == TSqlTokenKind::Word && !IsWord("REVERSE")
                       && (IsWord("LOOP", I + 1) || IsOperator("(", I + 1)
                           || (IsOperator(".", I + 1) && (IsWord("LOOP", I + 3) || IsOperator("(", I + 3))))) {
                // FOR r IN [package.]cursor [(arguments)] LOOP; a range starts with an expression.
                const int start = I;
                s.Kind = TPlsqlStatementKind::ForCursor;
                s.Cursor = Name();
                if (IsOperator(".")) {
                    ++I;
                    s.Cursor += u'.' + Name();
                }
                if (IsOperator("("))
                    ParseArguments(s);
                if (!IsWord("LOOP")) { // name(...) .. high: a range after all
                    I = start;
                    s.Kind = TPlsqlStatementKind::ForRange;
                    s.Cursor.clear();
                    s.Arguments.clear();
                    s.ArgumentNames.clear();
                    s.Low = Until([&](int k) { return IsOperator("..", k); });
                    ExpectOperator("..");
                    s.High = UntilWord("LOOP");
                }
            } else {
                s.Kind = TPlsqlStatementKind::ForRange;
                if (IsWord("REVERSE")) {
                    ++I;
                    s.Reverse = true;
                }
                s.Low = Until([&](int k) { return IsOperator("..", k); });
                ExpectOperator("..");
                s.High = UntilWord("LOOP");
            }
            s.Body = ParseLoopBody();
            return s;
        }
        if (word == QLatin1String("FORALL"))
            return ParseForAll(s);
        if (word == QLatin1String("GOTO")) {
            s.Kind = TPlsqlStatementKind::Goto;
            ++I;
            s.TargetToken = I;
            s.Target = Name();
            ExpectOperator(";");
            return s;
        }
        if (word == QLatin1String("EXIT") || word == QLatin1String("CONTINUE")) {
            s.Kind = word == QLatin1String("EXIT") ? TPlsqlStatementKind::Exit : TPlsqlStatementKind::Continue;
            ++I;
            if (!IsWord("WHEN") && !IsOperator(";")) {
                s.TargetToken = I;
                s.Target = Name();
            }
            if (IsWord("WHEN")) {
                ++I;
                s.Expression = UntilSemicolon();
            } else {
                ExpectOperator(";");
            }
            return s;
        }
        if (word == QLatin1String("RAISE")) {
            s.Kind = TPlsqlStatementKind::Raise;
            ++I;
            if (!IsOperator(";")) {
                s.TargetToken = I;
                s.Target = Name();
            }
            ExpectOperator(";");
            return s;
        }
        if (word == QLatin1String("EXECUTE") && IsWord("IMMEDIATE", I + 1)) {
            s.Kind = TPlsqlStatementKind::ExecuteImmediate;
            I += 2;
            s.Expression = Until([&](int k) { return IsWord("INTO", k) || IsWord("USING", k) || IsWord("BULK", k); });
            if (IsWord("BULK")) // a dynamic BULK COLLECT is not run here
                Fail(I);
            if (IsWord("INTO"))
                ParseInto(s, "USING");
            ParseUsing(s);
            // RETURNING INTO: the targets of the text's own RETURNING ... INTO placeholders.
            if (s.Into.isEmpty() && (IsWord("RETURNING") || IsWord("RETURN"))) {
                ++I;
                ParseInto(s, "USING");
            }
            ExpectOperator(";");
            return s;
        }
        static const QStringList sql = {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "MERGE", "SAVEPOINT", "ROLLBACK", "LOCK", "SET"};
        if (sql.contains(word)) {
            s.Kind = TPlsqlStatementKind::Sql;
            s.Expression = UntilSemicolon();
            RefuseErrorFunctions(s.Expression);
            if (word == QLatin1String("SELECT") || word == QLatin1String("WITH")) {
                SplitInto(s);
                if (s.Into.isEmpty())
                    throw TSyntaxError{s.Start, QStringLiteral("PLS-00428: an INTO clause is expected in this SELECT statement")};
            } else if (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE")) {
                SplitReturningInto(s);
            }
            return s;
        }
        // name(subscript) [.field] := value
        if (IsOperator("(", I + 1)) {
            int close = I + 1;
            for (int depth = 0; close < T.size(); ++close) {
                depth += IsOperator("(", close) ? 1 : IsOperator(")", close) ? -1 : 0;
                if (depth == 0 || IsOperator(";", close))
                    break;
            }
            const bool field = IsOperator(".", close + 1) && IsOperator(":=", close + 3);
            if (IsOperator(")", close) && (IsOperator(":=", close + 1) || field)) {
                s.Kind = TPlsqlStatementKind::Assign;
                s.TargetToken = I;
                s.Target = Name();
                ++I;
                s.Subscript = Until([&](int k) { return k == close; });
                I = close + 1;
                if (field) {
                    ++I;
                    s.Target += u'.' + Name();
                }
                ++I;
                s.Expression = UntilSemicolon();
                return s;
            }
        }
        // name [. name ...] followed by := or a call
        int k = I + 1;
        while (IsOperator(".", k) && k + 1 < T.size() && T[k + 1].Kind == TSqlTokenKind::Word)
            k += 2;
        if (IsOperator(":=", k) && (k == I + 1 || k == I + 3)) {
            s.Kind = TPlsqlStatementKind::Assign;
            s.TargetToken = I;
            s.Target = Name();
            if (k == I + 2) { // record.field
                ++I;
                s.Target += u'.' + Name();
            }
            ++I;
            s.Expression = UntilSemicolon();
            return s;
        }
        if (!IsOperator("(", k) && !IsOperator(";", k))
            Fail(k);
        s.Kind = TPlsqlStatementKind::Call;
        s.TargetToken = I;
        QStringList parts;
        for (int p = I; p < k; p += 2)
            parts << T[p].Name();
        s.Target = parts.join(u'.');
        I = k;
        if (IsOperator("("))
            ParseArguments(s);
        ExpectOperator(";");
        return s;
    }

    // FORALL i IN low .. high | INDICES OF c [BETWEEN low AND high] | VALUES OF c, then one
    // INSERT, UPDATE, DELETE or MERGE. SAVE EXCEPTIONS is not run here.
    TPlsqlStatement ParseForAll(TPlsqlStatement& s)
    {
        s.Kind = TPlsqlStatementKind::ForAll;
        ++I;
        s.TargetToken = I;
        s.Target = Name();
        Expect("IN");
        auto dml = [&](int k) { return IsWord("INSERT", k) || IsWord("UPDATE", k) || IsWord("DELETE", k) || IsWord("MERGE", k) || IsWord("SAVE", k); };
        if ((IsWord("INDICES") || IsWord("VALUES")) && IsWord("OF", I + 1)) {
            s.Iteration = IsWord("INDICES") ? TPlsqlIteration::IndicesOf : TPlsqlIteration::ValuesOf;
            I += 2;
            s.Expression = Until([&](int k) { return dml(k) || IsWord("BETWEEN", k); });
            if (s.Iteration == TPlsqlIteration::IndicesOf && IsWord("BETWEEN")) {
                ++I;
                s.Low = UntilWord("AND");
                ++I;
                s.High = Until(dml);
            }
        } else {
            s.Low = Until([&](int k) { return IsOperator("..", k); });
            ExpectOperator("..");
            s.High = Until(dml);
        }
        if (!dml(I) || IsWord("SAVE"))
            Fail(I);
        s.Body.append(ParseStatement());
        return s;
    }

    // (arguments), positional or named (name => value).
    void ParseArguments(TPlsqlStatement& s)
    {
        ++I;
        if (!IsOperator(")")) {
            while (true) {
                QString name;
                if (I + 1 < T.size() && T[I].Kind == TSqlTokenKind::Word && IsOperator("=>", I + 1)) {
                    name = T[I].Name();
                    I += 2;
                }
                s.ArgumentNames << name;
                s.Arguments << Until([&](int k) { return IsOperator(",", k) || IsOperator(")", k); });
                if (IsOperator(")"))
                    break;
                ++I;
            }
        }
        ++I;
    }

    // SELECT list INTO targets FROM ...: the targets leave the statement.
    void SplitInto(TPlsqlStatement& s)
    {
        int depth = 0;
        for (int k = s.Expression.Begin; k < s.Expression.End; ++k) {
            if (IsOperator("(", k))
                ++depth;
            else if (IsOperator(")", k))
                --depth;
            else if (depth == 0 && IsWord("INTO", k)) {
                s.Bulk = k >= s.Expression.Begin + 2 && IsWord("BULK", k - 2) && IsWord("COLLECT", k - 1);
                int p = k + 1;
                while (p < s.Expression.End && !IsWord("FROM", p)) {
                    const int start = p;
                    while (p < s.Expression.End && !IsOperator(",", p) && !IsWord("FROM", p))
                        ++p;
                    if (p == start)
                        Fail(p);
                    s.Into.append({start, p});
                    if (IsOperator(",", p))
                        ++p;
                }
                if (p >= s.Expression.End)
                    Fail(p);
                return;
            }
        }
    }

    // DML ... RETURNING expressions [BULK COLLECT] INTO targets: the targets leave the statement,
    // which SQL runs with its RETURNING list.
    void SplitReturningInto(TPlsqlStatement& s)
    {
        int depth = 0;
        int returning = -1;
        for (int k = s.Expression.Begin; k < s.Expression.End; ++k) {
            if (IsOperator("(", k))
                ++depth;
            else if (IsOperator(")", k))
                --depth;
            else if (depth == 0 && IsWord("RETURN", k))
                throw TSyntaxError{k, QStringLiteral("PLS-00999: implementation restriction (may be temporary) RETURN INTO: write RETURNING INTO")};
            else if (depth == 0 && IsWord("RETURNING", k))
                returning = k;
            else if (depth == 0 && returning >= 0 && IsWord("INTO", k)) {
                s.Bulk = k >= s.Expression.Begin + 2 && IsWord("BULK", k - 2) && IsWord("COLLECT", k - 1);
                int p = k + 1;
                while (p < s.Expression.End) {
                    const int start = p;
                    while (p < s.Expression.End && !IsOperator(",", p))
                        ++p;
                    if (p == start)
                        Fail(p);
                    s.Into.append({start, p});
                    if (IsOperator(",", p))
                        ++p;
                }
                if (s.Into.isEmpty())
                    Fail(p);
                return;
            }
        }
        // Inside PL/SQL the returned values must go somewhere.
        if (returning >= 0)
            throw TSyntaxError{returning, QStringLiteral("PL/SQL: ORA-00925: missing INTO keyword")};
    }

    TPlsqlUnit& Unit;
    const TSqlTokens& T;
    int I = 0;
    int Depth = 0; // statements being parsed, one inside the other
    bool InFunction = false; // a RETURN takes a value
};

template <class TParse>
TPlsqlUnit Parse(const QString& text, TParse&& parse)
{
    TPlsqlUnit unit;
    unit.Text = text;
    unit.Tokens = TokenizeSql(text);
    try {
        TPlsqlParser parser(unit);
        parse(parser);
    } catch (const TSyntaxError& error) {
        ThrowPlsqlError(unit, error.Token, error.Message);
    }
    return unit;
}

} // namespace

void TokenLineAndColumn(const TPlsqlUnit& unit, int token, int& line, int& column)
{
    const int offset = unit.Tokens.isEmpty()          ? 0
                       : token < unit.Tokens.size() ? unit.Tokens[token].Offset
                                                    : unit.Tokens.back().End();
    LineAndColumn(unit.Text, offset, line, column);
}

void ThrowPlsqlError(const TPlsqlUnit& unit, int token, const QString& message)
{
    int line = 0;
    int column = 0;
    TokenLineAndColumn(unit, token, line, column);
    throw TEngineError::Oracle(6550, QStringLiteral("line %1, column %2:\n%3").arg(line).arg(column).arg(message), line, column);
}

TPlsqlUnit ParsePlsqlBlock(const QString& text)
{
    return Parse(text, [](TPlsqlParser& parser) { parser.ParseAnonymous(); });
}

TPlsqlUnit ParsePlsqlProcedure(const QString& text)
{
    return Parse(text, [](TPlsqlParser& parser) { parser.ParseProcedure(); });
}

TPlsqlUnit ParsePlsqlPackage(const QString& text)
{
    return Parse(text, [](TPlsqlParser& parser) { parser.ParsePackage(); });
}
