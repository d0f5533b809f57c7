// The interpreter of one PL/SQL unit run: an anonymous block, or one call of a stored
// procedure (each call has a runner of its own, so a procedure sees only its own names).
// Expressions and SQL statements run through the engine with variables bound as parameters.
#pragma once

#include "engine/EngineDatabase.h"
#include "engine/plsql/PlsqlCollection.h"
#include "engine/plsql/PlsqlPackageState.h"
#include "engine/plsql/PlsqlSyntax.h"

#include <QHash>
#include <QList>
#include <QSet>

// An error while a unit runs: an Oracle error, or a user-defined exception (Name). PlacedIn is
// the unit whose text Line and Column refer to.
class TPlsqlException : public TEngineError
{
public:
    explicit TPlsqlException(const TEngineError& error)
        : TEngineError(error)
    {
    }
    QString Name;
    const TPlsqlUnit* PlacedIn = nullptr;
    // "\nORA-06512: at ..." lines of the stored units the error came through, innermost first.
    // They are shown with the error, never in SQLERRM.
    QString Stack;
};

// The error's message with the ORA-06512 lines of its stack.
QString MessageWithStack(const TEngineError& error);
// SQLERRM(code): the message Oracle gives for an error code.
QString ErrorMessageOf(qint64 code);
// text with the ORA-06512 line of a unit's line added; past 32 such lines, as the unwinding of a
// deep recursion brings, text stays as it is.
QString WithStackLine(const QString& text, const QString& user, const QString& unit, int line);

// Dynamic DML text without the placeholders after its RETURNING ... INTO, which go to targets
// (upper-case, without ":"); text as it is when it has none. PlsqlReturning.cpp.
QString WithoutReturningTargets(const QString& text, QStringList& targets);
// error as the caller of stored unit name sees it: when the error was placed in unit, the unit's
// line joins its stack and the caller places it at the call.
TPlsqlException LeavingUnit(const TPlsqlException& error, const TPlsqlUnit& unit, const QString& user, const QString& name);
// Runs an anonymous block; bind variables are read from binds and written back to it.
void RunPlsqlBlock(TEngineDatabase& database, const QString& text, TEngineBinds& binds);
// ora_plsql_local(handle, arguments...): a local function that an expression of a running
// unit calls, by the handle the unit gave it. PlsqlLocalUnits.cpp.
TEngineValue CallLocalFunction(TEngineDatabase& database, qint64 handle, const QList<TEngineValue>& arguments);
// The overload among candidates that the arguments (values by position, then by names) choose;
// null, with error set to PLS-00306, PLS-00221 or PLS-00307, when none or several do.
const TPlsqlSubprogram* ChooseSubprogram(const QList<const TPlsqlSubprogram*>& candidates, const QList<TEngineValue>& arguments,
                                         const QStringList& names, bool function, const QString& name, QString& error);

class TPlsqlRunner
{
public:
    TPlsqlRunner(TEngineDatabase& database, TEngineBinds& binds, const TPlsqlUnit& unit, int depth);
    ~TPlsqlRunner();
    TPlsqlRunner(const TPlsqlRunner&) = delete;
    TPlsqlRunner& operator=(const TPlsqlRunner&) = delete;

    // Fails with PLS-00201 when the unit calls a procedure that does not exist, or assigns,
    // fetches into or opens a name it does not declare.
    void CheckCalls() const;
    // Runs the unit's block; parameters are the procedure's values, by name, in and out.
    void Run(QHash<QString, TEngineValue>* parameters = nullptr);
    // Runs a stored function with its arguments by position, or by the parameter names given
    // for them (names: one per argument, empty for one by position; missing parameters take
    // their defaults), and returns its value. PlsqlCalls.cpp.
    TEngineValue RunFunction(const QList<TEngineValue>& arguments, const QStringList& names = {});
    // The package whose member the unit is: its variables, exceptions and members are in scope.
    void SetPackage(std::shared_ptr<TPlsqlPackageState> package) { Package = std::move(package); }
    // The unit is a package's header or body: declares its variables and exceptions in
    // the package's state and runs a body's initialisation.
    void InitialisePackage(const std::shared_ptr<TPlsqlPackageState>& package);

private:
    // How a statement list ends: Exit, Continue and Goto name their label in FlowLabel.
    enum class TFlow { Next, Exit, Continue, Goto, Return };
    // What the statements being checked may branch to: GOTO labels of their list and the
    // enclosing ones, and the loops around them.
    struct TFlowScope
    {
        QSet<QString> Labels;
        QSet<QString> LoopLabels;
        bool InLoop = false;
    };
    using TVariable = TPlsqlVariable;
    using TOpenCursor = TPlsqlCursor;
    struct TScope
    {
        QHash<QString, TVariable> Variables;
        QHash<QString, std::shared_ptr<TOpenCursor>> Cursors;
        QHash<QString, int> Exceptions; // name -> Oracle code; 0 for a user-defined exception
        QHash<QString, std::shared_ptr<const TPlsqlTypeDefinition>> Types;
        QList<const TPlsqlSubprogram*> Subprograms; // local procedures and functions
    };
    // A scope on top of Scopes while the guard lives: a block's, a loop's, a cursor's
    // parameters; it goes however the code in it ends.
    class TPushedScope
    {
    public:
        explicit TPushedScope(QList<TScope>& scopes, TScope scope = TScope()) : Scopes(scopes) { Scopes.append(std::move(scope)); }
        ~TPushedScope() { Scopes.removeLast(); }
        TPushedScope(const TPushedScope&) = delete;
        TPushedScope& operator=(const TPushedScope&) = delete;

    private:
        QList<TScope>& Scopes;
    };
    // name [(subscript)] [.field]: a target of INTO or the value of an assignment.
    struct TReference
    {
        QString Name;
        int Token = 0;
        TPlsqlRange Subscript;
        QString Field;
    };
    // SQL text built from a range of the unit, with the offsets back into the unit's text.
    struct TSqlText
    {
        QString Sql;
        QList<QPair<int, int>> Offsets;
        TEngineBinds Binds;
        bool Expression = false; // a PL/SQL expression rather than a SQL statement
        bool HoldsLob = false;   // a CLOB or LONG variable is bound: text results may outgrow a VARCHAR2
    };

    // PlsqlRunner.cpp: statements and blocks.
    TFlow RunBlock(const TPlsqlBlock& block);
    TFlow RunStatements(const TPlsqlStatements& statements);
    TFlow RunStatement(const TPlsqlStatement& statement);
    TFlow Dispatch(const TPlsqlStatement& statement);
    // One turn of loop's body: exit is set when an EXIT, a GOTO or a RETURN leaves the loop.
    TFlow RunLoopBody(const TPlsqlStatement& loop, bool& exit);
    void Declare(const TPlsqlDeclaration& declaration);
    void RunSql(const TPlsqlStatement& statement);
    void FetchInto(TEngineCursor& cursor, const QList<TPlsqlRange>& into);
    // A fetched row into its targets: a record takes the whole row.
    void AssignRow(const QList<TEngineValue>& row, const QList<TPlsqlRange>& into);
    // Lookups see the scopes below scopes, then those of the unit a local subprogram is
    // declared in (Outer), then the package.
    std::shared_ptr<TOpenCursor> FindCursor(const QString& name) const { return FindCursorIn(name, int(Scopes.size())); }
    std::shared_ptr<TOpenCursor> FindCursorIn(const QString& name, int scopes) const;
    // The cursor a FETCH or CLOSE names: an explicit cursor, or the work area of a cursor
    // variable (ORA-01001 when it is not open).
    TOpenCursor& CursorOf(const TPlsqlStatement& statement);
    // The explicit cursor an OPEN or a cursor FOR loop names; PLS-00221 for a cursor variable.
    TOpenCursor& ExplicitCursorOf(const TPlsqlStatement& statement);
    // The cursor variable name, or the PL/SQL error that name is none.
    TVariable& CursorVariable(const QString& name, int token);
    // OPEN variable FOR query | text [USING arguments].
    void OpenFor(const TPlsqlStatement& statement);
    // A cursor's %ISOPEN, %FOUND, %NOTFOUND or %ROWCOUNT; cursor is null for a cursor variable
    // that is not open. at: the attribute's token.
    TEngineValue CursorAttribute(const TOpenCursor* cursor, int at) const;
    // A parameter's or result's type with a declared REF CURSOR type resolved; the declared
    // types that may not stand there are refused.
    TPlsqlType SignatureType(const TPlsqlType& type);
    // The cursor's query, with the statement's arguments; a cursor of another unit's text (a
    // package header's) runs in a runner over that unit.
    std::unique_ptr<TEngineCursor> OpenCursor(const TOpenCursor& cursor, const TPlsqlStatement& statement);
    std::unique_ptr<TEngineCursor> OpenDeclared(const TPlsqlDeclaration& declaration, const QHash<QString, TEngineValue>& arguments);
    QStringList CursorFields(const TOpenCursor& cursor);
    QStringList DeclaredFields(const TPlsqlDeclaration& declaration);
    void ExecuteImmediate(const TPlsqlStatement& statement);
    // PlsqlReturning.cpp: run gives a DML statement's RETURNING rows, which go into the targets;
    // a statement that fails here is undone.
    void RunReturning(const std::function<std::unique_ptr<TEngineCursor>()>& run, const QList<TPlsqlRange>& into, bool bulk);
    // EXECUTE IMMEDIATE of text (its RETURNING ... INTO placeholders taken out; targets their names).
    void ExecuteReturning(const TPlsqlStatement& statement, const QString& text, const QStringList& targets);
    // The binds of dynamic SQL text: the USING arguments of statement by position, the first
    // distinct placeholder taking the first argument; placeholders gets their names.
    TEngineBinds DynamicBinds(const QString& text, const TPlsqlStatement& statement, QStringList& placeholders);
    void Raise(const TPlsqlStatement& statement);
    bool Handles(const QString& name, const TPlsqlException& error, int token) const;
    void CheckInterrupt() const;
    // names: the variables, cursors and exceptions in scope.
    void CheckBlock(const TPlsqlBlock& block, QSet<QString> names, const TFlowScope& flow) const;
    void CheckCallsIn(const TPlsqlStatements& statements, const QSet<QString>& names, const TFlowScope& flow) const;
    // PLS-00375, PLS-00201, PLS-00373 or PLS-00376 for a GOTO, EXIT or CONTINUE that has
    // nowhere to go from where it stands.
    void CheckBranch(const TPlsqlStatement& statement, const TFlowScope& flow) const;

    // PlsqlValues.cpp: names, values and the SQL that evaluates them.
    TVariable* FindVariable(const QString& name) { return FindVariableIn(name, int(Scopes.size())); }
    TVariable* FindVariableIn(const QString& name, int scopes);
    const int* FindException(const QString& name) const { return FindExceptionIn(name, int(Scopes.size())); }
    const int* FindExceptionIn(const QString& name, int scopes) const;
    // columns: names that stay as written although a variable has the name (in a SQL
    // statement, a column of its tables hides a variable, as in Oracle).
    TSqlText BuildSql(TPlsqlRange range, const QString& prefix, const QString& suffix = QString(),
                      const QList<TPlsqlRange>& skipped = {}, const QSet<QString>& columns = {});
    QSet<QString> StatementColumns(TPlsqlRange range);
    // True when name (upper-case) is a stored function, or a package.
    bool IsStoredFunction(const QString& name);
    bool IsPackage(const QString& name);
    // A member function of the unit's own package called by its name alone: the name SQL
    // calls it by ("PKG.NAME"); empty for anything else.
    QString PackageFunctionCall(const QString& name) const;
    // name.member of a package: its public variable (null for a function), or PLS-00302.
    TVariable* PackageVariable(const QString& name, const QString& member, int token);
    // A call that names a procedure that exists: built-in, stored, or a package's member.
    bool IsCallable(const QString& name) const;
    // PLS-00302 for a member a package does not declare (name is package.member), else PLS-00201.
    [[noreturn]] void UndeclaredMember(const QString& name, int token) const;
    std::unique_ptr<TEngineCursor> Execute(const TSqlText& text, int statementToken);
    TEngineValue Evaluate(TPlsqlRange range);
    // The integer value (into value) or the truth of a comparison (into truth) of range, worked
    // out without SQL; false when the expression is not integer arithmetic. PlsqlQuickArithmetic.cpp.
    bool QuickEvaluate(TPlsqlRange range, TEngineValue* value, bool* truth);
    // DBMS_UTILITY.FORMAT_ERROR_STACK or FORMAT_ERROR_BACKTRACE of the error being handled.
    TEngineValue FormatError(bool stack) const;
    bool Condition(TPlsqlRange range);
    // value = the expression of range, by Oracle's rules (a WHEN of a CASE statement with a selector).
    bool Equals(const TEngineValue& value, TPlsqlRange range);
    qint64 Integer(TPlsqlRange range);
    void Assign(TPlsqlRange target, const TEngineValue& value);
    void AssignName(const QString& name, int token, const TEngineValue& value);
    // The columns (upper-case, in order) of the table a %ROWTYPE names; PLS-00201 when none.
    QStringList RecordFields(const QString& table, int token);
    TEngineValue Coerce(const TEngineValue& value, const TPlsqlType& type) const;
    [[noreturn]] void ThrowAt(int token, const QString& message) const;
    TPlsqlException PlacedAt(const TEngineError& error, int offset) const;

    // PlsqlComposites.cpp: declared TYPEs, records and collections.
    std::shared_ptr<const TPlsqlTypeDefinition> FindType(const QString& name, int token);
    std::shared_ptr<const TPlsqlTypeDefinition> FindTypeIn(const QString& name, int scopes);
    // PLS-00201 when a declared TYPE's name names nothing in scope (names) or in a package.
    void CheckUserType(const TPlsqlType& type, const QSet<QString>& names) const;
    TVariable CompositeVariable(const TPlsqlDeclaration& declaration);
    TEngineValue TypeDefault(const QString& typeName, const TPlsqlTypeDefinition& definition, TPlsqlRange range);
    // The tokens from k that read an element, a field of an element or a method of collection
    // variable name; sql is the SQL that reads it when the statement runs (so that a CASE or
    // AND that skips it raises nothing), its binds added to text.
    int CollectionReference(const QString& name, TVariable& variable, int k, int end, const QSet<QString>& columns, TSqlText& text,
                            QString& sql);
    // The handle by which SQL calls function; one per key for the runner's life.
    qint64 LocalHandle(const QString& key, std::function<TEngineValue(const QList<TEngineValue>&)> function);
    // The ")" that closes the "(" at open, before end.
    int ClosingBracket(int open, int end) const;
    // range as name [(subscript)] [.field]; false for anything else.
    bool SplitReference(TPlsqlRange range, TReference& reference) const;
    QList<TPlsqlRange> SplitArguments(TPlsqlRange inside) const;
    // Target := expression for a whole record or collection; false for a scalar target.
    bool AssignWhole(const QString& target, int token, TPlsqlRange expression);
    void AssignElement(const QString& target, int token, TPlsqlRange subscript, TPlsqlRange expression);
    // The collection variable name that an element assignment writes into, or the PL/SQL error
    // that it is undeclared, no collection, or a constant.
    TPlsqlCollection& WritableCollection(const QString& name, int token);
    // An element of a collection variable for writing; its collection in collection.
    TPlsqlElement& ElementSlot(const QString& name, int token, TPlsqlRange subscript, TPlsqlCollection*& collection);
    // The value of a collection (a constructor, a variable, NULL) or of a record (a variable, an
    // element of a record collection) that an expression names whole.
    TPlsqlCollection CollectionValue(TPlsqlRange range, const TPlsqlCollection& target);
    QHash<QString, TEngineValue> RecordValue(TPlsqlRange range, const QStringList& fields, const QHash<QString, TPlsqlType>& types);
    bool CallCollectionMethod(const TPlsqlStatement& statement);

    // PlsqlObjects.cpp: variables of schema object types.
    // An object variable := NULL, a constructor or another object; false when variable is no
    // object or the expression is none of these (a record's assignment rules apply then).
    bool AssignObject(TVariable& variable, TPlsqlRange expression);
    // type(attribute values): the default constructor of the schema object type whose attributes
    // are fields; false when range is no call of such a type.
    bool ConstructObject(TPlsqlRange range, const QStringList& fields, const QHash<QString, TPlsqlType>& types,
                         QHash<QString, TEngineValue>& record);
    // A type name that names a schema type, neither hidden by a declared TYPE nor qualified.
    bool IsSchemaTypeName(const QString& name);
    // The JSON text of a collection or object variable as SQL holds it; Null for a null one.
    TEngineValue SchemaValue(const TVariable& variable) const;
    // A value SQL gave (JSON text or Null) into a nested table, VARRAY or object variable;
    // false when variable is none of these or the value does not fit it.
    bool AssignSchemaValue(TVariable& variable, const TEngineValue& value);
    // A parameter of a schema type from the JSON its caller passed; an OUT one is refused, but
    // for a method's SELF.
    TVariable SchemaParameter(const TPlsqlParameter& parameter, const TEngineValue& value);
    // Runs the method name of the type with those arguments: on self for a MEMBER method or a
    // constructor (a procedure's changes to SELF come back into it), without for a STATIC one.
    // A function's result, Null for a procedure.
    TEngineValue CallMethod(const QString& typeName, const QString& name, TVariable* self, const QList<TEngineValue>& arguments,
                            bool function, int token);
    // object.method [(arguments)] or type.method (arguments) in an expression from token k: the
    // function's result and the tokens the call takes; false when the tokens are no such call.
    bool MethodCallValue(int k, int end, TEngineValue& value, int& consumed);
    // object.method [(arguments)] or type.method [(arguments)] as a statement; false when the
    // statement is no method call.
    bool CallMethodProcedure(const TPlsqlStatement& s);

    // PlsqlLocalUnits.cpp: procedures and functions declared in a block, and overloads.
    struct TLocalUnits
    {
        TPlsqlRunner* Owner = nullptr; // the runner whose scope Scope declares them
        int Scope = -1;
        QList<const TPlsqlSubprogram*> Candidates; // those with a block
    };
    TLocalUnits FindLocal(const QString& name, int scopes);
    bool CallLocalProcedure(const TPlsqlStatement& statement);
    // The start of the SQL that calls local function name, "ora_plsql_local(:handle"; empty
    // when no local function has the name. Only PL/SQL expressions may call one.
    QString LocalFunctionCall(const QString& name, int token, TSqlText& text);
    TEngineValue CallLocalFunction(const TLocalUnits& units, const QString& name, const QList<TEngineValue>& arguments);
    // The overload the arguments (by position, then by names) choose: PLS-00306 for none,
    // PLS-00307 for more than one.
    const TPlsqlSubprogram* ChooseOverload(const QList<const TPlsqlSubprogram*>& candidates, const QList<TEngineValue>& arguments,
                                           const QStringList& names, bool function, const QString& name, int token) const;
    struct TCompositeArgument;
    // composites: the record and collection arguments, in and out; compositeResult: what a
    // function returning a record or collection gave.
    void RunLocal(const TLocalUnits& units, const TPlsqlSubprogram& subprogram, QHash<QString, TEngineValue>& values,
                  TEngineValue* result, QHash<QString, TCompositeArgument>* composites = nullptr,
                  TCompositeArgument* compositeResult = nullptr);

    // PlsqlCompositeArguments.cpp: records and collections as parameters and function results.
    struct TCompositeArgument
    {
        TVariable Value; // its own copy of a collection
        std::shared_ptr<const TPlsqlTypeDefinition> Type; // a collection's declared type
    };
    // The record or collection variable an argument names whole; null for any other argument.
    TVariable* CompositeArgument(TPlsqlRange argument);
    // An argument's value for a call: null for a record or collection, which goes by Composites.
    TEngineValue ArgumentValue(TPlsqlRange argument);
    bool IsComposite(const TPlsqlType& type);
    TCompositeArgument CompositeCopy(const TVariable& variable, int token);
    // source's value into target: PLS-00382 unless both are collections of one type or records
    // of as many fields.
    void CopyComposite(TVariable& target, const TCompositeArgument& source, int token);
    // A variable of a parameter's record or collection type, empty.
    TVariable ParameterVariable(const TPlsqlParameter& parameter, int token);
    // The unit's record and collection parameters into scope, IN values copied from Composites.
    void DeclareCompositeParameters(TScope& scope);
    // OUT values back into Composites: all on success, the NOCOPY ones when the call failed.
    void HandBackComposites(const TScope& scope, bool failed);
    // The caller's side: copies of the record and collection arguments by parameter name
    // (parameterOf: each argument's parameter), and after the call the OUT ones taken back.
    QHash<QString, TCompositeArgument> CompositeArguments(const QList<TPlsqlParameter>& parameters, const QList<TPlsqlRange>& arguments,
                                                          const QList<int>& parameterOf);
    void TakeBackComposites(const QList<TPlsqlParameter>& parameters, const QList<TPlsqlRange>& arguments, const QList<int>& parameterOf,
                            const QHash<QString, TCompositeArgument>& composites);
    // RETURN of a function whose result is a record or collection.
    void ReturnComposite(TPlsqlRange expression);
    // target := f(arguments) for a local function returning a record or collection; false when
    // expression is no such call.
    bool AssignFunctionResult(TVariable& target, TPlsqlRange expression);

    // PlsqlBulk.cpp: BULK COLLECT and FORALL.
    // Up to limit rows (all when negative) into collections; the rows read.
    qint64 BulkCollect(TEngineCursor& cursor, const QList<TPlsqlRange>& into, qint64 limit);
    void ForAll(const TPlsqlStatement& statement);

    // PlsqlCalls.cpp: built-in packages and stored procedures.
    void Call(const TPlsqlStatement& statement);
    bool CallBuiltin(const TPlsqlStatement& statement);
    void CallProcedure(const TPlsqlStatement& statement);
    void Sleep(TPlsqlRange seconds);
    // DBMS_OUTPUT.GET_LINES(lines OUT, numlines IN OUT): up to numlines lines into the
    // collection variable lines, numlines set to the lines read. BuiltinTypes.cpp.
    void GetLines(TPlsqlRange lines, TPlsqlRange count);
    void GatherStatistics(const TPlsqlStatement& statement, bool table);

    TEngineDatabase& Database;
    TEngineBinds& Binds;
    const TPlsqlUnit& Unit;
    int Depth;
    QList<TScope> Scopes;
    QList<TPlsqlException> Handling; // the errors whose handlers run, innermost last
    qint64 RowCount = -1;            // SQL%ROWCOUNT; -1 before the first SQL statement
    QHash<qint64, qint64> BulkRowCounts; // SQL%BULK_ROWCOUNT of the last FORALL, by index
    int CurrentToken = 0;            // the statement running, for errors without a position
    QHash<QString, QSet<QString>> TableColumns; // upper-case table and view names of the file
    bool TablesRead = false;
    std::shared_ptr<TPlsqlPackageState> Package; // the package whose member runs; null outside
    QString FlowLabel;        // the label an EXIT, CONTINUE or GOTO on its way names
    TEngineValue ReturnValue; // what a function's RETURN gave
    QHash<QString, TCompositeArgument> Composites; // record and collection arguments, in and out
    TCompositeArgument ReturnedComposite;          // a RETURN's record or collection
    bool Returned = false;
    TPlsqlRunner* Outer = nullptr; // a local subprogram's declaring unit, its first OuterScopes visible
    int OuterScopes = 0;
    QHash<QString, qint64> LocalHandles; // handles of ora_plsql_local, dropped with the runner
    int BindCount = 0;                   // binds named so far by BuildSql
    bool ExpressionSql = false; // BuildSql builds a PL/SQL expression, not a SQL statement
};
