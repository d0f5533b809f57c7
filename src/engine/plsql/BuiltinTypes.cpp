// The collection types of the built-in packages that a block declares variables of:
// DBMS_OUTPUT.CHARARR and DBMSOUTPUT_LINESARRAY, which DBMS_OUTPUT.GET_LINES fills.
#include "engine/plsql/BuiltinTypes.h"

#include "engine/plsql/PlsqlRunner.h"
#include "engine/plsql/PlsqlSession.h"

namespace {

std::shared_ptr<const TPlsqlTypeDefinition> OutputLines(TPlsqlTypeDefinition::TKind kind)
{
    auto definition = std::make_shared<TPlsqlTypeDefinition>();
    definition->Kind = kind;
    definition->Element.Family = TPlsqlType::Text;
    definition->Element.Name = QStringLiteral("VARCHAR2");
    definition->Element.Length = MaxPlsqlVarchar;
    definition->Limit = kind == TPlsqlTypeDefinition::Varray ? 2147483647 : 0;
    return definition;
}

} // namespace

std::shared_ptr<const TPlsqlTypeDefinition> BuiltinType(const QString& name)
{
    static const std::shared_ptr<const TPlsqlTypeDefinition> charArray = OutputLines(TPlsqlTypeDefinition::Associative);
    static const std::shared_ptr<const TPlsqlTypeDefinition> linesArray = OutputLines(TPlsqlTypeDefinition::Varray);
    const QString unqualified = name.startsWith(QLatin1String("SYS.")) ? name.mid(4) : name;
    if (unqualified == QLatin1String("DBMS_OUTPUT.CHARARR"))
        return charArray;
    if (unqualified == QLatin1String("DBMSOUTPUT_LINESARRAY"))
        return linesArray;
    return nullptr;
}

void TPlsqlRunner::GetLines(TPlsqlRange lines, TPlsqlRange count)
{
    const TSqlToken& target = Unit.Tokens[lines.Begin];
    if (lines.End != lines.Begin + 1 || (target.Kind != TSqlTokenKind::Word && target.Kind != TSqlTokenKind::QuotedName))
        ThrowAt(lines.Begin, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(target.Text));
    TPlsqlCollection& collection = WritableCollection(target.Name(), lines.Begin);
    if (collection.IsRecord() || collection.IndexByText)
        ThrowAt(lines.Begin, QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'GET_LINES'"));
    const TSqlToken& counted = Unit.Tokens[count.Begin];
    if (count.End != count.Begin + 1 || (counted.Kind != TSqlTokenKind::Word && counted.Kind != TSqlTokenKind::QuotedName
                                         && counted.Kind != TSqlTokenKind::Bind))
        ThrowAt(count.Begin, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(counted.Text));
    const qint64 wanted = Integer(count);
    collection.Initialise();
    qint64 read = 0;
    QString line;
    for (; read < wanted && Database.ReadLine(line); ++read) {
        TPlsqlElement element;
        element.Value = Coerce(line, collection.ElementType);
        collection.Append(element);
    }
    Assign(count, read);
}
