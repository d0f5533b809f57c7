// Reading of Oracle's table DDL: column definitions (type as written, DEFAULT, identity, inline
// constraints) and out-of-line constraints, for CREATE TABLE and ALTER TABLE. Physical clauses
// (TABLESPACE, STORAGE, USING INDEX, ...) are read over.
#pragma once

#include "engine/catalog/Constraints.h"
#include "engine/sql/SqlToken.h"

struct TIdentityDefinition
{
    QString Generation; // empty for no identity; ALWAYS or BY DEFAULT
    bool OnNull = false;
    QString Options;    // START WITH ... INCREMENT BY ..., as written
};

struct TConstraintDefinition
{
    TConstraint Constraint;
    QStringList ReferencedColumns; // R: as written, empty for the primary key
};

struct TColumnDefinition
{
    QString Name;     // Oracle name
    QString Written;  // as written, for SQLite
    QString Type;     // a declared type SQLite reads and the dictionary shows as Oracle does
    QString Default;  // Oracle expression text; empty for none
    TIdentityDefinition Identity;
    bool ExplicitNull = false; // NULL written: MODIFY c NULL drops the column's NOT NULL
};

struct TTableDefinition
{
    QString Name;    // Oracle name
    QString Written; // as written
    QList<TColumnDefinition> Columns;
    QList<TConstraintDefinition> Constraints;
};

// Reads tokens from index i on; throws TEngineError (ORA-00902, ORA-00904, ORA-00906, ORA-00907).
class TDdlReader
{
public:
    TDdlReader(const QString& text, const TSqlTokens& tokens, int i);

    int Position() const { return I; }
    bool AtEnd() const { return I >= T.size(); }
    bool Word(const char* word, int ahead = 0) const;
    bool Operator(const char* op, int ahead = 0) const;
    // Consumes the word when it is next.
    bool Accept(const char* word);
    void Expect(const char* word, int code, const char* message);
    void ExpectOperator(const char* op);
    // [schema.]name: the Oracle name; written gets the name token as written.
    QString ObjectName(QString* written = nullptr);
    QString Identifier(QString* written = nullptr);
    // ( name, name, ... )
    QStringList NameList();
    // The original text of a balanced ( ... ) without the outer brackets.
    QString Parenthesised();
    // The original text of tokens up to a comma or closing bracket at this depth, or a stop word.
    QString ExpressionText(const QStringList& stopWords);
    // Skips one token, or a bracketed group.
    void Skip();
    // Steps over one token.
    void Next() { ++I; }

    // A column definition, with its inline constraints added to table. ALTER TABLE MODIFY may
    // leave out the type.
    TColumnDefinition Column(TTableDefinition& table, bool typeRequired = true);
    // [CONSTRAINT name] PRIMARY KEY (...) | UNIQUE (...) | CHECK (...) | FOREIGN KEY (...) REFERENCES ...
    TConstraintDefinition OutOfLineConstraint(const QString& table);
    // The column list of CREATE TABLE, from its "(" on.
    void Columns(TTableDefinition& table);

    [[noreturn]] void Fail(int code, const QString& message) const;

private:
    QString Type();
    QString TextOf(int begin, int end) const;
    void References(TConstraintDefinition& constraint);
    void ConstraintState(TConstraint& constraint);
    // A column's own CHECK names no other column of the table (ORA-02438).
    void RefuseChecksOfOtherColumns(const TTableDefinition& table);

    // The CHECK conditions of column definitions: the column and the condition's tokens.
    struct TColumnCheck
    {
        QString Column;
        int Begin = 0;
        int End = 0;
    };

    const QString& Text;
    const TSqlTokens& T;
    int I;
    QList<TColumnCheck> ColumnChecks;
};
