// Statements, blocks and exception handlers of the PL/SQL interpreter.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/plsql/ObjectTypes.h"
#include "engine/plsql/PlsqlCatalog.h"
#include "engine/plsql/PlsqlPackages.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/RefCursors.h"

#include <QScopeGuard>

namespace {

// The predefined exceptions and the codes they stand for.
int PredefinedCode(const QString& name)
{
    static const QHash<QString, int> codes = {
        {"NO_DATA_FOUND", 1403}, {"TOO_MANY_ROWS", 1422},   {"ZERO_DIVIDE", 1476},     {"DUP_VAL_ON_INDEX", 1},
        {"VALUE_ERROR", 6502},   {"INVALID_NUMBER", 1722},  {"INVALID_CURSOR", 1001},  {"CURSOR_ALREADY_OPEN", 6511},
        {"LOGIN_DENIED", 1017},  {"TIMEOUT_ON_RESOURCE", 51}, {"PROGRAM_ERROR", 6501}, {"STORAGE_ERROR", 6500},
        {"COLLECTION_IS_NULL", 6531}, {"SUBSCRIPT_OUTSIDE_LIMIT", 6532}, {"SUBSCRIPT_BEYOND_COUNT", 6533},
    };
    return codes.value(name, 0);
}

QString PredefinedMessage(int code)
{
    static const QHash<int, QString> texts = {
        {1403, "no data found"},
        {1422, "exact fetch returns more than requested number of rows"},
        {1476, "divisor is equal to zero"},
        {1, "unique constraint violated"},
        {6502, "PL/SQL: numeric or value error"},
        {1722, "invalid number"},
        {1001, "invalid cursor"},
        {6511, "PL/SQL: cursor already open"},
        {1017, "invalid username/password; logon denied"},
        {51, "timeout occurred while waiting for a resource"},
        {6501, "PL/SQL: program error"},
        {6500, "PL/SQL: storage error"},
        {6531, "Reference to uninitialized collection"},
        {6532, "Subscript outside of limit"},
        {6533, "Subscript beyond count"},
    };
    return texts.value(code);
}

} // namespace

QString MessageWithStack(const TEngineError& error)
{
    const auto* plsql = dynamic_cast<const TPlsqlException*>(&error);
    return plsql ? error.Message + plsql->Stack : error.Message;
}

QString ErrorMessageOf(qint64 code)
{
    if (code == 0)
        return QStringLiteral("ORA-0000: normal, successful completion");
    if (code == 100)
        return QStringLiteral("ORA-01403: no data found");
    if (code == 1)
        return QStringLiteral("User-Defined Exception");
    if (code > 0)
        return QStringLiteral("-%1: non-ORACLE exception ").arg(code);
    const QString prefix = QStringLiteral("ORA-%1: ").arg(-code, 5, 10, QChar(u'0'));
    const QString text = PredefinedMessage(int(-code));
    if (!text.isEmpty() || (code <= -20000 && code >= -20999)) // an application error has no text of its own
        return prefix + text;
    return prefix + QStringLiteral("Message %1 not found;  product=RDBMS; facility=ORA").arg(-code);
}

QString WithStackLine(const QString& text, const QString& user, const QString& unit, int line)
{
    constexpr int MaxStackLines = 32;
    static const QString prefix = QStringLiteral("\nORA-06512: at ");
    if (text.count(prefix) >= MaxStackLines)
        return text;
    return text + prefix + QStringLiteral("\"%1.%2\", line %3").arg(user, unit).arg(line);
}

TPlsqlException LeavingUnit(const TPlsqlException& error, const TPlsqlUnit& unit, const QString& user, const QString& name)
{
    if (error.PlacedIn != &unit || error.Line <= 0)
        return error;
    TPlsqlException stacked(error);
    stacked.Stack = WithStackLine(stacked.Stack, user, name, error.Line);
    stacked.PlacedIn = nullptr;
    return stacked;
}

void RunPlsqlBlock(TEngineDatabase& database, const QString& text, TEngineBinds& binds)
{
    const TPlsqlUnit unit = ParsePlsqlBlock(text);
    TPlsqlRunner runner(database, binds, unit, 0);
    runner.CheckCalls();
    // The cursor variables the outermost block leaves in no bind variable are closed with it.
    int& depth = database.PlsqlSession().BlockDepth;
    ++depth;
    const auto leave = qScopeGuard([&] {
        if (--depth == 0)
            CloseUnheldRefCursors(database, binds);
    });
    try {
        runner.Run();
    } catch (const TPlsqlException& error) {
        // An error that leaves the outermost block unhandled ends its stack with the block's
        // line, as FORMAT_ERROR_BACKTRACE gives it; a block that did not compile has none.
        const bool unhandled = depth == 1 && error.Code != 6550 && error.Line > 0 && error.PlacedIn == &unit;
        if (error.Stack.isEmpty() && !unhandled)
            throw;
        const QString line = unhandled ? QStringLiteral("\nORA-06512: at line %1").arg(error.Line) : QString();
        throw TEngineError(error.Code, MessageWithStack(error) + line, error.Line, error.Column);
    }
}

TPlsqlRunner::TPlsqlRunner(TEngineDatabase& database, TEngineBinds& binds, const TPlsqlUnit& unit, int depth)
    : Database(database)
    , Binds(binds)
    , Unit(unit)
    , Depth(depth)
{
}

void TPlsqlRunner::CheckCalls() const
{
    QSet<QString> names;
    for (const TPlsqlParameter& p : Unit.Parameters)
        names.insert(p.Name);
    if (Package) {
        for (auto it = Package->Variables.cbegin(); it != Package->Variables.cend(); ++it)
            names.insert(it.key());
        for (auto it = Package->Exceptions.cbegin(); it != Package->Exceptions.cend(); ++it)
            names.insert(it.key());
    }
    CheckBlock(Unit.Block, names, TFlowScope());
}

void TPlsqlRunner::UndeclaredMember(const QString& name, int token) const
{
    const QString qualified = ProcedureName(Database, name);
    if (qualified.contains(u'.') && PackageExists(Database, qualified.section(u'.', 0, 0)))
        ThrowAt(token + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(qualified.section(u'.', 1)));
    ThrowAt(token, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
}

bool TPlsqlRunner::IsCallable(const QString& name) const
{
    if (IsBuiltinProcedure(name) || ProcedureExists(Database, ProcedureName(Database, name)))
        return true;
    const QString qualified = ProcedureName(Database, name);
    if (Package && !qualified.contains(u'.')) {
        for (const TPlsqlSubprogram* member : FindMembers(*Package, qualified, true))
            if (!member->IsFunction)
                return true;
        return false;
    }
    const QString package = qualified.section(u'.', 0, 0);
    const QString member = qualified.section(u'.', 1);
    if (Package && package == Package->Name)
        return Package->Public.contains(member) || (Package->Body && FindMember(*Package, member, true));
    return PackageDeclares(Database, package, member);
}

void TPlsqlRunner::InitialisePackage(const std::shared_ptr<TPlsqlPackageState>& package)
{
    Package = package;
    ++Package->Running;
    struct TLeave
    {
        int& Running;
        ~TLeave() { --Running; }
    } leave{Package->Running};
    // Each declaration joins the package as soon as it is made, so later ones may use it.
    Scopes.append(TScope());
    for (const TPlsqlDeclaration& d : Unit.Block.Declarations) {
        Declare(d);
        TScope& scope = Scopes.back();
        if (scope.Variables.value(d.Name).Type.Family == TPlsqlType::Cursor)
            ThrowAt(d.Start, QStringLiteral("PLS-00994: Cursor Variables cannot be declared as part of a package"));
        for (auto it = scope.Variables.cbegin(); it != scope.Variables.cend(); ++it)
            Package->Variables.insert(it.key(), it.value());
        for (auto it = scope.Exceptions.cbegin(); it != scope.Exceptions.cend(); ++it)
            Package->Exceptions.insert(it.key(), it.value());
        for (auto it = scope.Types.cbegin(); it != scope.Types.cend(); ++it)
            Package->Types.insert(it.key(), it.value());
        for (auto it = scope.Cursors.cbegin(); it != scope.Cursors.cend(); ++it) {
            it.value()->Package = Package.get();
            Package->Cursors.insert(it.key(), it.value());
        }
        scope.Cursors.clear();
        scope.Variables.clear();
        scope.Exceptions.clear();
        scope.Types.clear();
    }
    Scopes.clear();
    if (Unit.Block.Body.isEmpty())
        return;
    TPlsqlBlock initialisation;
    initialisation.Body = Unit.Block.Body;
    initialisation.Handlers = Unit.Block.Handlers;
    Scopes.append(TScope());
    RunBlock(initialisation);
}

void TPlsqlRunner::CheckBlock(const TPlsqlBlock& block, QSet<QString> names, const TFlowScope& flow) const
{
    for (const TPlsqlDeclaration& d : block.Declarations) {
        CheckUserType(d.Type, names);
        if (d.TypeDefinition)
            CheckUserType(d.TypeDefinition->Element, names);
        names.insert(d.Name);
    }
    // Local procedures and functions: a forward declaration needs its body in the block.
    for (const TPlsqlSubprogram& s : block.Subprograms)
        names.insert(s.Name);
    const bool header = Unit.IsPackage && !Unit.IsPackageBody && &block == &Unit.Block;
    for (const TPlsqlSubprogram& s : block.Subprograms) {
        bool defined = s.Block != nullptr;
        for (const TPlsqlSubprogram& other : block.Subprograms)
            defined = defined || (other.Block && other.Name == s.Name && other.Parameters.size() == s.Parameters.size());
        if (!defined && !header && !Unit.IsPackageBody)
            ThrowAt(s.Start + 1, QStringLiteral("PLS-00328: A subprogram body must be defined for the forward declaration of %1.").arg(s.Name));
        if (!s.Block)
            continue;
        QSet<QString> inner = names;
        for (const TPlsqlParameter& p : s.Parameters)
            inner.insert(p.Name);
        CheckBlock(*s.Block, inner, TFlowScope()); // a subprogram branches within itself
    }
    CheckCallsIn(block.Body, names, flow);
    for (const TPlsqlHandler& handler : block.Handlers)
        CheckCallsIn(handler.Body, names, flow);
}

void TPlsqlRunner::CheckBranch(const TPlsqlStatement& s, const TFlowScope& flow) const
{
    if (s.Kind == TPlsqlStatementKind::Goto && !flow.Labels.contains(s.Target)) {
        // A label elsewhere in the unit lies inside a loop, IF or block the GOTO may not enter.
        const TSqlTokens& t = Unit.Tokens;
        bool elsewhere = false;
        for (int k = 2; k + 2 < t.size() && !elsewhere; ++k)
            elsewhere = t[k - 2].IsOperator(QLatin1StringView("<")) && t[k - 1].IsOperator(QLatin1StringView("<"))
                        && t[k].Name() == s.Target && t[k + 1].IsOperator(QLatin1StringView(">"));
        if (elsewhere)
            ThrowAt(s.Start, QStringLiteral("PLS-00375: illegal GOTO statement; this GOTO cannot branch to label '%1'").arg(s.Target));
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s.Target));
    }
    if (s.Kind != TPlsqlStatementKind::Exit && s.Kind != TPlsqlStatementKind::Continue)
        return;
    const QString word = s.Kind == TPlsqlStatementKind::Exit ? QStringLiteral("EXIT") : QStringLiteral("CONTINUE");
    if (!flow.InLoop)
        ThrowAt(s.Start, QStringLiteral("PLS-00376: illegal EXIT/CONTINUE statement; it must appear inside a loop"));
    if (!s.Target.isEmpty() && !flow.LoopLabels.contains(s.Target))
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00373: %1 label '%2' must label a LOOP statement").arg(word, s.Target));
}

void TPlsqlRunner::CheckCallsIn(const TPlsqlStatements& statements, const QSet<QString>& names, const TFlowScope& outer) const
{
    TFlowScope flow = outer;
    for (const TPlsqlStatement& s : statements)
        for (const QString& label : s.Labels)
            flow.Labels.insert(label);
    auto undeclared = [&](int token, const QString& name) {
        ThrowAt(token, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    };
    static const QStringList methods = {"DELETE", "EXTEND", "TRIM"};
    for (const TPlsqlStatement& s : statements) {
        const bool method = s.Target.count(u'.') == 1 && names.contains(s.Target.section(u'.', 0, 0))
                            && methods.contains(s.Target.section(u'.', 1));
        // A stored procedure may call itself: it is not in the catalog yet while it compiles.
        const bool recursive = !Unit.Name.isEmpty() && s.Target == Unit.Name;
        if (s.Kind == TPlsqlStatementKind::Call && !method && !recursive && !names.contains(s.Target) && !IsCallable(s.Target)) {
            // variable.name and type.name may call a method of an object type, looked up when it
            // runs; else variable.name is a method that collections do not have.
            const bool qualified = s.Target.count(u'.') == 1;
            const bool variable = qualified && names.contains(s.Target.section(u'.', 0, 0));
            if (!((variable || FindSchemaType(Database, s.Target.section(u'.', 0, 0))) && IsObjectMethodName(Database, s.Target.section(u'.', 1)))) {
                if (variable)
                    ThrowAt(s.TargetToken + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(s.Target.section(u'.', 1)));
                UndeclaredMember(s.Target, s.TargetToken);
            }
        }
        if (s.Kind == TPlsqlStatementKind::Assign && !s.Target.startsWith(u':') && !names.contains(s.Target.section(u'.', 0, 0))
            && !(s.Target.contains(u'.') && PackageDeclares(Database, s.Target.section(u'.', 0, 0), s.Target.section(u'.', 1))))
            UndeclaredMember(PackageExists(Database, s.Target.section(u'.', 0, 0)) ? s.Target : s.Target.section(u'.', 0, 0),
                             s.TargetToken);
        for (const TPlsqlRange& target : s.Into) {
            const TSqlToken& token = Unit.Tokens[target.Begin];
            const bool named = token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::QuotedName;
            if (named && !names.contains(token.Name()))
                undeclared(target.Begin, token.Name());
        }
        if (!s.Cursor.isEmpty() && !names.contains(s.Cursor)
            && !(s.Cursor.contains(u'.') && PackageDeclares(Database, s.Cursor.section(u'.', 0, 0), s.Cursor.section(u'.', 1))))
            UndeclaredMember(s.Cursor, s.TargetToken);
        CheckBranch(s, flow);
        const bool loop = s.Kind == TPlsqlStatementKind::ForRange || s.Kind == TPlsqlStatementKind::ForQuery
                          || s.Kind == TPlsqlStatementKind::ForCursor || s.Kind == TPlsqlStatementKind::ForAll;
        TFlowScope body = flow;
        if (loop || s.Kind == TPlsqlStatementKind::Loop || s.Kind == TPlsqlStatementKind::While) {
            body.InLoop = s.Kind != TPlsqlStatementKind::ForAll;
            for (const QString& label : s.Labels)
                body.LoopLabels.insert(label);
        }
        CheckCallsIn(s.Body, loop ? QSet<QString>(names).unite({s.Target}) : names, body);
        for (const TPlsqlBranch& branch : s.Branches)
            CheckCallsIn(branch.Body, names, flow);
        if (s.SubBlock)
            CheckBlock(*s.SubBlock, names, flow);
    }
}

void TPlsqlRunner::Run(QHash<QString, TEngineValue>* parameters)
{
    TScope scope;
    if (parameters) {
        if (Unit.IsFunction)
            SignatureType(Unit.ReturnType);
        DeclareCompositeParameters(scope);
        for (const TPlsqlParameter& p : Unit.Parameters) {
            if (scope.Variables.contains(p.Name))
                continue;
            TVariable variable;
            variable.Type = SignatureType(p.Type);
            variable.Constant = !p.Out;
            if (IsSchemaTypeName(p.Type.UserType))
                variable = SchemaParameter(p, parameters->value(p.Name));
            else
                variable.Value = Coerce(parameters->value(p.Name), p.Type);
            scope.Variables.insert(p.Name, variable);
        }
    }
    Scopes.append(scope);
    if (Package)
        ++Package->Running;
    struct TLeave
    {
        TPlsqlPackageState* Package;
        ~TLeave()
        {
            if (Package)
                --Package->Running;
        }
    } leave{Package.get()};
    try {
        RunBlock(Unit.Block);
    } catch (...) {
        HandBackComposites(Scopes.front(), true);
        throw;
    }
    HandBackComposites(Scopes.front(), false);
    if (Unit.IsFunction && !Returned) {
        // Oracle places it at the function's END.
        int end = int(Unit.Tokens.size()) - 1;
        while (end > 0 && !Unit.Tokens[end].IsWord(QLatin1StringView("END")))
            --end;
        throw PlacedAt(TEngineError::Oracle(6503, QStringLiteral("PL/SQL: Function returned without value")), Unit.Tokens[end].Offset);
    }
    if (parameters)
        for (const TPlsqlParameter& p : Unit.Parameters)
            if (p.Out) {
                const TVariable variable = Scopes.front().Variables.value(p.Name);
                parameters->insert(p.Name, variable.IsObject ? SchemaValue(variable) : variable.Value);
            }
}

TPlsqlRunner::TFlow TPlsqlRunner::RunBlock(const TPlsqlBlock& block)
{
    const TPushedScope pushed(Scopes);
    for (const TPlsqlSubprogram& subprogram : block.Subprograms)
        if (subprogram.Block)
            Scopes.back().Subprograms.append(&subprogram);
    // An error in the declarations goes to the enclosing block, as in Oracle, placed at its declaration.
    for (const TPlsqlDeclaration& declaration : block.Declarations) {
        try {
            Declare(declaration);
        } catch (const TPlsqlException&) {
            throw;
        } catch (const TEngineError& error) {
            throw PlacedAt(error, Unit.Tokens[declaration.Start].Offset);
        }
    }
    try {
        return RunStatements(block.Body);
    } catch (const TPlsqlException& error) {
        if (error.Code == 1013) // a break is never handled
            throw;
        for (const TPlsqlHandler& handler : block.Handlers) {
            bool matches = false;
            for (const QString& name : handler.Names)
                matches = matches || Handles(name, error, block.Body.front().Start);
            if (!matches)
                continue;
            Handling.append(error);
            struct TDone
            {
                QList<TPlsqlException>& Handling;
                ~TDone() { Handling.removeLast(); }
            } done{Handling};
            return RunStatements(handler.Body);
        }
        throw;
    }
}

bool TPlsqlRunner::Handles(const QString& name, const TPlsqlException& error, int token) const
{
    if (name == QLatin1String("OTHERS"))
        return true;
    if (const int* code = FindException(name))
        return *code == 0 ? error.Name == name : error.Code == *code;
    const int code = PredefinedCode(name);
    if (code == 0)
        ThrowAt(token, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    return error.Code == code && error.Name.isEmpty();
}

TPlsqlRunner::TFlow TPlsqlRunner::RunStatements(const TPlsqlStatements& statements)
{
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const TFlow flow = RunStatement(statements[i]);
        if (flow == TFlow::Goto) {
            // A GOTO goes on at its label in this list, or leaves it for an enclosing one.
            const auto target = std::find_if(statements.cbegin(), statements.cend(),
                                             [&](const TPlsqlStatement& s) { return s.Labels.contains(FlowLabel); });
            if (target != statements.cend()) {
                FlowLabel.clear();
                i = target - statements.cbegin() - 1;
                continue;
            }
        }
        if (flow != TFlow::Next)
            return flow;
    }
    return TFlow::Next;
}

TPlsqlRunner::TFlow TPlsqlRunner::RunStatement(const TPlsqlStatement& statement)
{
    CheckInterrupt();
    CurrentToken = statement.Start;
    try {
        return Dispatch(statement);
    } catch (const TPlsqlException& error) {
        if (error.PlacedIn == &Unit)
            throw;
        throw PlacedAt(error, Unit.Tokens[statement.Start].Offset);
    } catch (const TEngineError& error) {
        throw PlacedAt(error, Unit.Tokens[statement.Start].Offset);
    }
}

void TPlsqlRunner::CheckInterrupt() const
{
    if (Database.InterruptRequested())
        throw TEngineError::Oracle(1013, QStringLiteral("user requested cancel of current operation"));
}

TPlsqlRunner::TFlow TPlsqlRunner::RunLoopBody(const TPlsqlStatement& loop, bool& exit)
{
    CheckInterrupt();
    const TFlow flow = RunStatements(loop.Body);
    exit = flow != TFlow::Next;
    if (flow == TFlow::Next)
        return flow;
    // An EXIT or CONTINUE without label, or with this loop's, ends here; others go further out.
    if ((flow == TFlow::Exit || flow == TFlow::Continue) && (FlowLabel.isEmpty() || loop.Labels.contains(FlowLabel))) {
        FlowLabel.clear();
        exit = flow == TFlow::Exit;
        return TFlow::Next;
    }
    return flow;
}

TPlsqlRunner::TFlow TPlsqlRunner::Dispatch(const TPlsqlStatement& s)
{
    bool exit = false;
    TFlow flow = TFlow::Next;
    switch (s.Kind) {
    case TPlsqlStatementKind::Null:
        break;
    case TPlsqlStatementKind::Assign:
        if (!s.Subscript.IsEmpty())
            AssignElement(s.Target, s.TargetToken, s.Subscript, s.Expression);
        else if (!AssignWhole(s.Target, s.TargetToken, s.Expression))
            AssignName(s.Target, s.TargetToken, Evaluate(s.Expression));
        break;
    case TPlsqlStatementKind::If:
        for (const TPlsqlBranch& branch : s.Branches)
            if (branch.Condition.IsEmpty() || Condition(branch.Condition))
                return RunStatements(branch.Body);
        break;
    case TPlsqlStatementKind::Case: {
        const bool simple = !s.Expression.IsEmpty();
        const TEngineValue selector = simple ? Evaluate(s.Expression) : TEngineValue();
        for (const TPlsqlBranch& branch : s.Branches)
            if (branch.Condition.IsEmpty() || (simple ? Equals(selector, branch.Condition) : Condition(branch.Condition)))
                return RunStatements(branch.Body);
        throw TEngineError::Oracle(6592, QStringLiteral("CASE not found while executing CASE statement"));
    }
    case TPlsqlStatementKind::Loop:
        while (!exit)
            flow = RunLoopBody(s, exit);
        break;
    case TPlsqlStatementKind::While:
        while (!exit && Condition(s.Expression))
            flow = RunLoopBody(s, exit);
        break;
    case TPlsqlStatementKind::ForRange: {
        const qint64 low = Integer(s.Low);
        const qint64 high = Integer(s.High);
        const TPushedScope pushed(Scopes);
        TVariable& index = Scopes.back().Variables[s.Target];
        index.Type.Family = TPlsqlType::Integer;
        index.Constant = true;
        for (qint64 i = 0; !exit && i <= high - low; ++i) {
            Scopes.back().Variables[s.Target].Value = s.Reverse ? high - i : low + i;
            flow = RunLoopBody(s, exit);
        }
        break;
    }
    case TPlsqlStatementKind::ForQuery: {
        std::unique_ptr<TEngineCursor> cursor
            = Execute(BuildSql(s.Expression, QString(), QString(), {}, StatementColumns(s.Expression)), s.Expression.Begin);
        const TPushedScope pushed(Scopes);
        for (; !exit && !cursor->Eof(); cursor->Next()) {
            TVariable record;
            record.IsRecord = true;
            record.Constant = true;
            for (int i = 0; i < cursor->ColumnCount(); ++i) {
                record.Fields.insert(cursor->Column(i).Name.toUpper(), cursor->Value(i));
                record.FieldOrder.append(cursor->Column(i).Name.toUpper());
            }
            Scopes.back().Variables.insert(s.Target, record);
            flow = RunLoopBody(s, exit);
        }
        break;
    }
    case TPlsqlStatementKind::ForCursor: {
        // The cursor is open while the loop runs, so its attributes read as in Oracle.
        TOpenCursor& declared = ExplicitCursorOf(s);
        if (declared.Rows)
            throw TEngineError::Oracle(6511, PredefinedMessage(6511));
        declared.Rows = OpenCursor(declared, s);
        declared.Count = 0;
        declared.Found = -1;
        struct TClose
        {
            TOpenCursor& Cursor;
            ~TClose()
            {
                Cursor.Rows.reset();
                Cursor.Found = -1;
            }
        } close{declared};
        TEngineCursor* cursor = declared.Rows.get();
        const TPushedScope pushed(Scopes);
        for (; !exit && !cursor->Eof(); cursor->Next()) {
            ++declared.Count;
            declared.Found = 1;
            TVariable record;
            record.IsRecord = true;
            record.Constant = true;
            for (int i = 0; i < cursor->ColumnCount(); ++i) {
                record.Fields.insert(cursor->Column(i).Name.toUpper(), cursor->Value(i));
                record.FieldOrder.append(cursor->Column(i).Name.toUpper());
            }
            Scopes.back().Variables.insert(s.Target, record);
            flow = RunLoopBody(s, exit);
            if (declared.Rows.get() != cursor) // closed inside its own loop
                throw TEngineError::Oracle(1001, PredefinedMessage(1001));
        }
        break;
    }
    case TPlsqlStatementKind::Open: {
        TOpenCursor& cursor = ExplicitCursorOf(s);
        if (cursor.Rows)
            throw TEngineError::Oracle(6511, PredefinedMessage(6511));
        cursor.Rows = OpenCursor(cursor, s);
        cursor.Count = 0;
        cursor.Found = -1;
        break;
    }
    case TPlsqlStatementKind::OpenFor:
        OpenFor(s);
        break;
    case TPlsqlStatementKind::Fetch: {
        TOpenCursor& cursor = CursorOf(s);
        if (!cursor.Rows)
            throw TEngineError::Oracle(1001, PredefinedMessage(1001));
        if (s.Bulk) {
            // A fetch that reads fewer rows than its LIMIT leaves %NOTFOUND true.
            const qint64 limit = s.Expression.IsEmpty() ? -1 : Integer(s.Expression);
            if (!s.Expression.IsEmpty() && limit < 0)
                throw TEngineError::Oracle(6502, PredefinedMessage(6502));
            const qint64 read = BulkCollect(*cursor.Rows, s.Into, limit);
            cursor.Count += read;
            cursor.Found = (limit < 0 ? read > 0 : read == limit) ? 1 : 0;
            break;
        }
        if (cursor.Rows->Eof()) {
            cursor.Found = 0;
            break;
        }
        QList<TEngineValue> row;
        for (int i = 0; i < cursor.Rows->ColumnCount(); ++i)
            row.append(cursor.Rows->Value(i));
        cursor.Rows->Next();
        AssignRow(row, s.Into);
        ++cursor.Count;
        cursor.Found = 1;
        break;
    }
    case TPlsqlStatementKind::Close: {
        TOpenCursor& cursor = CursorOf(s);
        if (!cursor.Rows)
            throw TEngineError::Oracle(1001, PredefinedMessage(1001));
        cursor.Rows.reset();
        cursor.Found = -1;
        if (cursor.RefId != 0)
            CloseRefCursor(Database, cursor.RefId);
        break;
    }
    case TPlsqlStatementKind::Exit:
    case TPlsqlStatementKind::Continue:
        if (s.Expression.IsEmpty() || Condition(s.Expression)) {
            FlowLabel = s.Target;
            return s.Kind == TPlsqlStatementKind::Exit ? TFlow::Exit : TFlow::Continue;
        }
        break;
    case TPlsqlStatementKind::Goto:
        FlowLabel = s.Target;
        return TFlow::Goto;
    case TPlsqlStatementKind::Return:
        if (!s.Expression.IsEmpty() && IsComposite(Unit.ReturnType)) {
            ReturnComposite(s.Expression);
        } else if (!s.Expression.IsEmpty()) {
            ReturnValue = Coerce(Evaluate(s.Expression), Unit.ReturnType);
            Returned = true;
        }
        return TFlow::Return;
    case TPlsqlStatementKind::Raise:
        Raise(s);
        break;
    case TPlsqlStatementKind::Commit:
        Database.Commit();
        break;
    case TPlsqlStatementKind::Rollback:
        Database.Rollback();
        break;
    case TPlsqlStatementKind::Sql:
        RunSql(s);
        break;
    case TPlsqlStatementKind::ExecuteImmediate:
        ExecuteImmediate(s);
        break;
    case TPlsqlStatementKind::Call:
        Call(s);
        break;
    case TPlsqlStatementKind::Block:
        return RunBlock(*s.SubBlock);
    case TPlsqlStatementKind::ForAll:
        ForAll(s);
        break;
    }
    return flow;
}

void TPlsqlRunner::Declare(const TPlsqlDeclaration& d)
{
    CurrentToken = d.Start;
    TScope& scope = Scopes.back();
    if (d.IsException) {
        scope.Exceptions.insert(d.Name, d.ExceptionCode);
        return;
    }
    if (d.TypeDefinition) {
        scope.Types.insert(d.Name, d.TypeDefinition);
        return;
    }
    if (!d.Type.UserType.isEmpty()) {
        Scopes.back().Variables.insert(d.Name, CompositeVariable(d));
        return;
    }
    if (d.IsCursor) {
        auto cursor = std::make_shared<TOpenCursor>();
        cursor->Declaration = &d;
        cursor->DeclaredIn = &Unit;
        scope.Cursors.insert(d.Name, cursor);
        return;
    }
    TVariable variable;
    variable.Type = d.Type;
    if (!d.Type.RowTypeOf.isEmpty()) {
        variable.IsRecord = true;
        const std::shared_ptr<TOpenCursor> cursor = FindCursor(d.Type.RowTypeOf);
        variable.FieldOrder = cursor ? CursorFields(*cursor) : RecordFields(d.Type.RowTypeOf, d.Start);
        for (const QString& field : std::as_const(variable.FieldOrder))
            variable.Fields.insert(field, TEngineValue());
        Scopes.back().Variables.insert(d.Name, variable);
        return;
    }
    variable.Value = d.Default.IsEmpty() ? TEngineValue() : Coerce(Evaluate(d.Default), d.Type);
    variable.Constant = d.Constant;
    Scopes.back().Variables.insert(d.Name, variable);
}

// SELECT ... INTO raises NO_DATA_FOUND and TOO_MANY_ROWS; other statements set SQL%ROWCOUNT.
void TPlsqlRunner::RunSql(const TPlsqlStatement& s)
{
    QList<TPlsqlRange> skipped;
    if (!s.Into.isEmpty())
        skipped.append({s.Into.front().Begin - (s.Bulk ? 3 : 1), s.Into.back().End});
    const TSqlText sql = BuildSql(s.Expression, QString(), QString(), skipped, StatementColumns(s.Expression));
    if (!s.Into.isEmpty() && !Unit.Tokens[s.Expression.Begin].IsWord(QLatin1StringView("SELECT"))
        && !Unit.Tokens[s.Expression.Begin].IsWord(QLatin1StringView("WITH"))) {
        RunReturning([&] { return Execute(sql, s.Start); }, s.Into, s.Bulk);
        return;
    }
    std::unique_ptr<TEngineCursor> cursor = Execute(sql, s.Start);
    if (s.Into.isEmpty()) {
        RowCount = cursor->RowsProcessed();
        return;
    }
    if (s.Bulk) {
        RowCount = BulkCollect(*cursor, s.Into, -1);
        return;
    }
    FetchInto(*cursor, s.Into);
}

// The one row of a query into the targets: a record takes the whole row.
void TPlsqlRunner::FetchInto(TEngineCursor& cursor, const QList<TPlsqlRange>& into)
{
    if (cursor.Eof())
        throw TEngineError::Oracle(1403, PredefinedMessage(1403));
    QList<TEngineValue> row;
    for (int i = 0; i < cursor.ColumnCount(); ++i)
        row.append(cursor.Value(i));
    cursor.Next();
    if (!cursor.Eof())
        throw TEngineError::Oracle(1422, PredefinedMessage(1422));
    AssignRow(row, into);
    RowCount = 1;
}

void TPlsqlRunner::AssignRow(const QList<TEngineValue>& row, const QList<TPlsqlRange>& into)
{
    if (into.size() == 1 && into.front().End == into.front().Begin + 1) {
        const TSqlToken& target = Unit.Tokens[into.front().Begin];
        TVariable* record = target.Kind == TSqlTokenKind::Bind ? nullptr : FindVariable(target.Name());
        if (record && record->IsRecord) {
            if (record->Constant)
                ThrowAt(into.front().Begin, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(target.Name()));
            if (record->IsObject && row.size() == 1 && AssignSchemaValue(*record, row[0]))
                return;
            if (row.size() != record->FieldOrder.size())
                ThrowAt(into.front().Begin, QStringLiteral("PLS-00%1: too %2 values").arg(row.size() < record->FieldOrder.size() ? 497 : 494)
                                                  .arg(row.size() < record->FieldOrder.size() ? "few" : "many"));
            for (int i = 0; i < row.size(); ++i) {
                const QString& field = record->FieldOrder[i];
                record->Fields.insert(field, record->FieldTypes.contains(field) ? Coerce(row[i], record->FieldTypes[field]) : row[i]);
            }
            return;
        }
    }
    if (row.size() != into.size())
        ThrowAt(into.front().Begin, QStringLiteral("PLS-00%1: too %2 values").arg(row.size() < into.size() ? 497 : 494)
                                          .arg(row.size() < into.size() ? "few" : "many"));
    for (int i = 0; i < row.size(); ++i)
        Assign(into[i], row[i]);
}

// EXECUTE IMMEDIATE text [INTO targets] [USING arguments]: the arguments go to the statement's
// placeholders by position, the first distinct name taking the first argument; OUT arguments
// take back what a dynamic block left in its placeholders.
void TPlsqlRunner::ExecuteImmediate(const TPlsqlStatement& s)
{
    const TEngineValue value = Evaluate(s.Expression);
    QStringList targets;
    const QString text = WithoutReturningTargets(value.index() == 4 ? std::get<QString>(value) : QString(), targets);
    if (!targets.isEmpty()) {
        ExecuteReturning(s, text, targets);
        return;
    }
    QStringList placeholders;
    TEngineBinds binds = DynamicBinds(text, s, placeholders);
    const std::unique_ptr<TEngineCursor> cursor = Database.ExecuteStatement(text, binds);
    for (int i = 0; i < s.Arguments.size(); ++i)
        if (s.ArgumentNames[i] != QLatin1String("IN"))
            Assign(s.Arguments[i], binds.value(placeholders[i]));
    if (!s.Into.isEmpty()) {
        if (cursor->ColumnCount() == 0)
            throw TEngineError::Oracle(6546, QStringLiteral("DDL statement is executed in an illegal context"));
        FetchInto(*cursor, s.Into);
        return;
    }
    RowCount = cursor->RowsProcessed();
}

TEngineBinds TPlsqlRunner::DynamicBinds(const QString& text, const TPlsqlStatement& s, QStringList& placeholders)
{
    TEngineBinds binds = Binds;
    if (s.Arguments.isEmpty())
        return binds;
    for (const TSqlToken& token : TokenizeSql(text)) {
        if (token.Kind != TSqlTokenKind::Bind)
            continue;
        const QString name = token.Text.mid(1);
        const QString key = name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name.toUpper();
        if (!placeholders.contains(key))
            placeholders.append(key);
    }
    if (placeholders.size() < s.Arguments.size())
        throw TEngineError::Oracle(1006, QStringLiteral("bind variable does not exist"));
    for (int i = 0; i < s.Arguments.size(); ++i)
        binds.insert(placeholders[i], s.ArgumentNames[i] == QLatin1String("OUT") ? TEngineValue() : Evaluate(s.Arguments[i]));
    return binds;
}

void TPlsqlRunner::Raise(const TPlsqlStatement& s)
{
    if (s.Target.isEmpty()) {
        if (Handling.isEmpty())
            ThrowAt(s.Start, QStringLiteral("PLS-00367: a RAISE statement with no exception name must be inside an exception handler"));
        // Raised again from here: the unit's line in its stack is the RAISE's.
        throw PlacedAt(Handling.back(), Unit.Tokens[s.Start].Offset);
    }
    if (const int* code = FindException(s.Target)) {
        if (*code != 0)
            throw TEngineError::Oracle(*code, QString());
        TPlsqlException error(TEngineError::Oracle(6510, QStringLiteral("PL/SQL: unhandled user-defined exception")));
        error.Name = s.Target;
        throw error;
    }
    const int code = PredefinedCode(s.Target);
    if (code == 0)
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s.Target));
    throw TEngineError::Oracle(code, PredefinedMessage(code));
}
