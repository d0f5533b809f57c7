// Column and constraint clauses of CREATE TABLE and ALTER TABLE, read over the statement's tokens.
#include "engine/ddl/TableDefinition.h"

#include "engine/EngineError.h"

#include <QHash>
#include <QSet>

namespace {

// Words that end a column's type or DEFAULT expression and start its next clause.
const QStringList ColumnClauseWords = {"CONSTRAINT", "NOT",     "NULL",    "PRIMARY", "UNIQUE",    "CHECK",
                                       "REFERENCES", "DEFAULT", "ENABLE",  "DISABLE", "GENERATED", "VISIBLE",
                                       "INVISIBLE",  "COLLATE", "ENCRYPT", "SORT"};

} // namespace

TDdlReader::TDdlReader(const QString& text, const TSqlTokens& tokens, int i)
    : Text(text)
    , T(tokens)
    , I(i)
{
}

bool TDdlReader::Word(const char* word, int ahead) const
{
    return I + ahead < T.size() && T[I + ahead].IsWord(QLatin1StringView(word));
}

bool TDdlReader::Operator(const char* op, int ahead) const
{
    return I + ahead < T.size() && T[I + ahead].IsOperator(QLatin1StringView(op));
}

bool TDdlReader::Accept(const char* word)
{
    if (!Word(word))
        return false;
    ++I;
    return true;
}

void TDdlReader::Fail(int code, const QString& message) const
{
    int line = 0;
    int column = 0;
    LineAndColumn(Text, I < T.size() ? T[I].Offset : int(Text.size()), line, column);
    throw TEngineError::Oracle(code, message, line, column);
}

void TDdlReader::Expect(const char* word, int code, const char* message)
{
    if (!Accept(word))
        Fail(code, QString::fromLatin1(message));
}

void TDdlReader::ExpectOperator(const char* op)
{
    if (!Operator(op))
        Fail(op[0] == ')' ? 907 : 906, op[0] == ')' ? QStringLiteral("missing right parenthesis") : QStringLiteral("missing left parenthesis"));
    ++I;
}

QString TDdlReader::Identifier(QString* written)
{
    if (AtEnd() || (T[I].Kind != TSqlTokenKind::Word && T[I].Kind != TSqlTokenKind::QuotedName))
        Fail(904, QStringLiteral("invalid identifier"));
    if (written)
        *written = T[I].Text;
    return T[I++].Name();
}

QString TDdlReader::ObjectName(QString* written)
{
    if (Operator(".", 1))
        I += 2; // the file holds one schema
    return Identifier(written);
}

QStringList TDdlReader::NameList()
{
    QStringList names;
    ExpectOperator("(");
    do
        names.append(Identifier());
    while (Operator(",") && ++I);
    ExpectOperator(")");
    return names;
}

QString TDdlReader::TextOf(int begin, int end) const
{
    if (end <= begin)
        return QString();
    const int from = T[begin].Offset;
    const int to = T[end - 1].End();
    return Text.mid(from, to - from);
}

QString TDdlReader::Parenthesised()
{
    ExpectOperator("(");
    const int begin = I;
    int depth = 1;
    while (!AtEnd()) {
        if (Operator("("))
            ++depth;
        else if (Operator(")") && --depth == 0)
            break;
        ++I;
    }
    const int end = I;
    ExpectOperator(")");
    return TextOf(begin, end);
}

QString TDdlReader::ExpressionText(const QStringList& stopWords)
{
    const int begin = I;
    int depth = 0;
    while (!AtEnd()) {
        if (Operator("("))
            ++depth;
        else if (Operator(")")) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && (Operator(",") || (I > begin && T[I].Kind == TSqlTokenKind::Word && stopWords.contains(T[I].Text.toUpper()))))
            break;
        ++I;
    }
    return TextOf(begin, I);
}

void TDdlReader::Skip()
{
    if (Operator("("))
        Parenthesised();
    else
        ++I;
}

namespace {

// SQLite's grammar has no room for "TO" in a type name, so an interval type is kept as one word
// with its precisions: INTERVAL DAY(2) TO SECOND(6) as INTERVAL_DAY_TO_SECOND(2,6), INTERVAL
// YEAR TO MONTH as INTERVAL_YEAR_TO_MONTH(2). The dictionary shows Oracle's form again.
// precisions: the number in brackets after each word. Empty when the words are no interval.
QString IntervalType(const QStringList& words, const QHash<QString, QString>& precisions)
{
    const QString leading = precisions.value(words.value(1), QStringLiteral("2"));
    if (words == QStringList({"INTERVAL", "YEAR", "TO", "MONTH"}))
        return QStringLiteral("INTERVAL_YEAR_TO_MONTH(%1)").arg(leading);
    if (words == QStringList({"INTERVAL", "DAY", "TO", "SECOND"}))
        return QStringLiteral("INTERVAL_DAY_TO_SECOND(%1,%2)").arg(leading, precisions.value(QStringLiteral("SECOND"), QStringLiteral("6")));
    return QString();
}

} // namespace

// The declared type as SQLite reads it: BYTE drops out of a length and CHAR moves in front of
// the brackets (VARCHAR2 CHAR(30)), "*" precision is 38, and words after the brackets
// (TIMESTAMP(6) WITH TIME ZONE) move in front of them.
QString TDdlReader::Type()
{
    QStringList words;
    QStringList numbers;
    QHash<QString, QString> precisions; // the first number in brackets after each word
    bool bracketsSeen = false;
    bool characterLength = false;
    while (!AtEnd() && !Operator(",") && !Operator(")")
           && !(T[I].Kind == TSqlTokenKind::Word && ColumnClauseWords.contains(T[I].Text.toUpper()) && !words.isEmpty())) {
        if (Operator("(")) {
            ++I;
            if (!AtEnd() && T[I].Kind == TSqlTokenKind::Number && !words.isEmpty())
                precisions.insert(words.back(), T[I].Text);
            while (!AtEnd() && !Operator(")")) {
                if (T[I].Kind == TSqlTokenKind::Number)
                    numbers.append(bracketsSeen ? QString() : T[I].Text);
                else if (Operator("*"))
                    numbers.append(QStringLiteral("38"));
                else if (Operator("-") && I + 1 < T.size())
                    numbers.append(u'-' + T[++I].Text);
                else if (T[I].IsWord(QLatin1StringView("CHAR")) && !bracketsSeen)
                    characterLength = true;
                ++I;
            }
            ExpectOperator(")");
            bracketsSeen = true;
            continue;
        }
        if (T[I].Kind != TSqlTokenKind::Word)
            Fail(902, QStringLiteral("invalid datatype"));
        words.append(T[I++].Text.toUpper());
    }
    if (words.isEmpty())
        Fail(902, QStringLiteral("invalid datatype"));
    if (words.front() == QLatin1String("INTERVAL")) {
        const QString interval = IntervalType(words, precisions);
        if (interval.isEmpty())
            Fail(902, QStringLiteral("invalid datatype"));
        return interval;
    }
    numbers.removeAll(QString());
    if (characterLength)
        words.append(QStringLiteral("CHAR"));
    if (numbers.isEmpty())
        return words.join(u' ');
    return words.join(u' ') + u'(' + numbers.join(u',') + u')';
}

void TDdlReader::ConstraintState(TConstraint& constraint)
{
    while (!AtEnd()) {
        if (Accept("ENABLE"))
            constraint.Enabled = true;
        else if (Accept("DISABLE"))
            constraint.Enabled = false;
        else if (Accept("USING")) {
            Expect("INDEX", 905, "missing keyword");
            if (Operator("("))
                Parenthesised();
            else
                while (!AtEnd() && !Operator(",") && !Operator(")") && !Word("ENABLE") && !Word("DISABLE")
                       && !Word("CONSTRAINT") && !Word("NOT") && !Word("PRIMARY") && !Word("UNIQUE") && !Word("CHECK")
                       && !Word("REFERENCES") && !Word("VALIDATE") && !Word("NOVALIDATE"))
                    Skip();
        } else if (Word("NOT") && Word("DEFERRABLE", 1))
            I += 2;
        else if (Accept("DEFERRABLE") || Accept("VALIDATE") || Accept("NOVALIDATE") || Accept("RELY") || Accept("NORELY"))
            continue;
        else if (Accept("INITIALLY"))
            ++I;
        else
            return;
    }
}

void TDdlReader::References(TConstraintDefinition& definition)
{
    TConstraint& c = definition.Constraint;
    Expect("REFERENCES", 905, "missing keyword");
    c.Type = u'R';
    c.Referenced = ObjectName();
    if (Operator("("))
        definition.ReferencedColumns = NameList();
    if (Accept("ON")) {
        Expect("DELETE", 905, "missing keyword");
        if (Accept("CASCADE"))
            c.DeleteRule = QStringLiteral("CASCADE");
        else if (Accept("SET")) {
            Expect("NULL", 905, "missing keyword");
            c.DeleteRule = QStringLiteral("SET NULL");
        } else
            Fail(905, QStringLiteral("missing keyword"));
    }
}

TColumnDefinition TDdlReader::Column(TTableDefinition& table, bool typeRequired)
{
    TColumnDefinition column;
    column.Name = Identifier(&column.Written);
    if (!AtEnd() && !Operator(",") && !Operator(")") && !(T[I].Kind == TSqlTokenKind::Word && ColumnClauseWords.contains(T[I].Text.toUpper())))
        column.Type = Type();
    while (!AtEnd() && !Operator(",") && !Operator(")")) {
        if (Accept("DEFAULT")) {
            if (Word("ON") && Word("NULL", 1))
                I += 2;
            column.Default = ExpressionText(ColumnClauseWords);
            if (column.Default.isEmpty())
                Fail(936, QStringLiteral("missing expression"));
            if (column.Default.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                column.Default.clear();
            continue;
        }
        if (Accept("GENERATED")) {
            if (Accept("ALWAYS"))
                column.Identity.Generation = QStringLiteral("ALWAYS");
            else {
                Expect("BY", 905, "missing keyword");
                Expect("DEFAULT", 905, "missing keyword");
                column.Identity.Generation = QStringLiteral("BY DEFAULT");
                if (Word("ON") && Word("NULL", 1)) {
                    I += 2;
                    column.Identity.OnNull = true;
                }
            }
            Expect("AS", 905, "missing keyword");
            Expect("IDENTITY", 905, "missing keyword");
            if (Operator("("))
                column.Identity.Options = Parenthesised();
            if (column.Type.isEmpty() && typeRequired)
                column.Type = QStringLiteral("NUMBER");
            TConstraintDefinition notNull;
            notNull.Constraint.Table = table.Name;
            notNull.Constraint.Columns = {column.Name};
            notNull.Constraint.Condition = NotNullCondition(column.Name);
            table.Constraints.append(notNull);
            continue;
        }
        if (Accept("VISIBLE") || Accept("INVISIBLE"))
            continue;
        if (Accept("NULL")) {
            column.ExplicitNull = true;
            continue;
        }
        TConstraintDefinition definition;
        TConstraint& c = definition.Constraint;
        c.Table = table.Name;
        c.Columns = {column.Name};
        if (Accept("CONSTRAINT"))
            c.Name = Identifier();
        if (Accept("NOT")) {
            Expect("NULL", 905, "missing keyword");
            c.Condition = NotNullCondition(column.Name);
        } else if (Accept("PRIMARY")) {
            Expect("KEY", 905, "missing keyword");
            c.Type = u'P';
        } else if (Accept("UNIQUE")) {
            c.Type = u'U';
        } else if (Accept("CHECK")) {
            const int begin = I;
            c.Condition = Parenthesised();
            ColumnChecks.append({column.Name, begin, I});
        } else if (Word("REFERENCES")) {
            References(definition);
        } else {
            Fail(907, QStringLiteral("missing right parenthesis"));
        }
        ConstraintState(c);
        table.Constraints.append(definition);
    }
    if (column.Type.isEmpty() && typeRequired)
        Fail(902, QStringLiteral("invalid datatype"));
    return column;
}

TConstraintDefinition TDdlReader::OutOfLineConstraint(const QString& table)
{
    TConstraintDefinition definition;
    TConstraint& c = definition.Constraint;
    c.Table = table;
    if (Accept("CONSTRAINT"))
        c.Name = Identifier();
    if (Accept("PRIMARY")) {
        Expect("KEY", 905, "missing keyword");
        c.Type = u'P';
        c.Columns = NameList();
    } else if (Accept("UNIQUE")) {
        c.Type = u'U';
        c.Columns = NameList();
    } else if (Accept("CHECK")) {
        c.Condition = Parenthesised();
    } else if (Accept("FOREIGN")) {
        Expect("KEY", 905, "missing keyword");
        c.Columns = NameList();
        References(definition);
    } else {
        Fail(904, QStringLiteral("invalid identifier"));
    }
    ConstraintState(c);
    return definition;
}

void TDdlReader::Columns(TTableDefinition& table)
{
    ExpectOperator("(");
    do {
        if (Word("CONSTRAINT") || Word("PRIMARY") || Word("UNIQUE") || Word("CHECK") || Word("FOREIGN"))
            table.Constraints.append(OutOfLineConstraint(table.Name));
        else
            table.Columns.append(Column(table));
    } while (Operator(",") && ++I);
    ExpectOperator(")");
    RefuseChecksOfOtherColumns(table);
}

void TDdlReader::RefuseChecksOfOtherColumns(const TTableDefinition& table)
{
    QSet<QString> names;
    for (const TColumnDefinition& column : table.Columns)
        names.insert(column.Name);
    for (const TColumnCheck& check : ColumnChecks)
        for (int k = check.Begin; k < check.End; ++k) {
            const TSqlToken& t = T[k];
            const bool name = (t.Kind == TSqlTokenKind::Word || t.Kind == TSqlTokenKind::QuotedName)
                              && !(k + 1 < check.End && T[k + 1].IsOperator(QLatin1StringView("(")))
                              && !(k > check.Begin && T[k - 1].IsOperator(QLatin1StringView(".")));
            if (name && t.Name() != check.Column && names.contains(t.Name())) {
                I = k;
                Fail(2438, QStringLiteral("Column check constraint cannot reference other columns"));
            }
        }
}
