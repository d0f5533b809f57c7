// A type body read as a package body, so that its methods run as package members do: a MEMBER
// method gains SELF as its first parameter, a constructor becomes a procedure of SELF, and an
// attribute or member method named alone inside a method is read as SELF's.
#include "engine/plsql/ObjectTypes.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/plsql/PlsqlPackageState.h"
#include "engine/plsql/PlsqlParser.h"

#include <QSet>

#include <sqlite3.h>

namespace {

bool IsMethodStart(const TSqlTokens& t, int k)
{
    auto word = [&](int at, const char* w) { return at < t.size() && t[at].IsWord(QLatin1StringView(w)); };
    if (word(k, "MAP") || word(k, "ORDER"))
        return word(k + 1, "MEMBER") && (word(k + 2, "FUNCTION") || word(k + 2, "PROCEDURE"));
    return (word(k, "MEMBER") || word(k, "STATIC") || word(k, "CONSTRUCTOR")) && (word(k + 1, "FUNCTION") || word(k + 1, "PROCEDURE"));
}

// The package body text of a type body's text.
QString PackageText(const QString& source, const TSchemaType& type)
{
    const TSqlTokens t = TokenizeSql(source);
    QSet<QString> selfNames; // what a method may name without SELF.
    for (const TSchemaTypeItem& attribute : type.Attributes)
        selfNames.insert(attribute.Name);
    for (const TSchemaTypeMethod& method : type.Methods)
        if (method.Kind != QLatin1String("STATIC") && method.Kind != QLatin1String("CONSTRUCTOR"))
            selfNames.insert(method.Name);
    QString text;
    int copiedTo = 0;
    auto replace = [&](int k, const QString& with) {
        text += source.mid(copiedTo, t[k].Offset - copiedTo) + with;
        copiedTo = t[k].End();
    };
    int k = 0;
    while (k < t.size() && !t[k].IsWord(QLatin1StringView("TYPE")))
        ++k;
    if (k < t.size())
        replace(k++, QStringLiteral("PACKAGE"));
    QSet<QString> hidden; // the running method's parameters and declarations
    bool inMethod = false;
    bool declaring = false;
    while (k < t.size()) {
        if (IsMethodStart(t, k)) {
            const bool isStatic = t[k].IsWord(QLatin1StringView("STATIC"));
            const bool constructor = t[k].IsWord(QLatin1StringView("CONSTRUCTOR"));
            while (!t[k].IsWord(QLatin1StringView("FUNCTION")) && !t[k].IsWord(QLatin1StringView("PROCEDURE")))
                replace(k++, QString());
            const bool function = t[k].IsWord(QLatin1StringView("FUNCTION")) && !constructor;
            if (constructor)
                replace(k, QStringLiteral("PROCEDURE"));
            k += 2; // the method's name
            const QString self = isStatic ? QString() : function ? QStringLiteral("SELF IN %1").arg(type.Name) : QStringLiteral("SELF IN OUT %1").arg(type.Name);
            hidden.clear();
            if (k < t.size() && t[k].IsOperator(QLatin1StringView("("))) {
                if (!self.isEmpty() && !(k + 1 < t.size() && t[k + 1].IsWord(QLatin1StringView("SELF"))))
                    replace(k, QStringLiteral("(%1, ").arg(self));
                int depth = 0;
                for (; k < t.size(); ++k) {
                    depth += t[k].IsOperator(QLatin1StringView("(")) ? 1 : t[k].IsOperator(QLatin1StringView(")")) ? -1 : 0;
                    if (depth == 1 && (t[k].IsOperator(QLatin1StringView("(")) || t[k].IsOperator(QLatin1StringView(","))) && k + 1 < t.size())
                        hidden.insert(t[k + 1].Name());
                    if (depth == 0)
                        break;
                }
                ++k;
            } else if (!self.isEmpty()) {
                text += source.mid(copiedTo, t[k - 1].End() - copiedTo) + QStringLiteral("(%1)").arg(self);
                copiedTo = t[k - 1].End();
            }
            if (constructor) // RETURN SELF AS RESULT
                for (int r = 0; r < 4 && k < t.size(); ++r)
                    replace(k++, QString());
            inMethod = true;
            declaring = true;
            continue;
        }
        if (declaring && t[k].IsWord(QLatin1StringView("BEGIN")))
            declaring = false;
        else if (declaring && k > 0 && (t[k - 1].IsWord(QLatin1StringView("IS")) || t[k - 1].IsWord(QLatin1StringView("AS")) || t[k - 1].IsOperator(QLatin1StringView(";"))))
            hidden.insert(t[k].Name());
        else if (inMethod && (t[k].Kind == TSqlTokenKind::Word || t[k].Kind == TSqlTokenKind::QuotedName) && selfNames.contains(t[k].Name())
                 && !hidden.contains(t[k].Name()) && !(k > 0 && t[k - 1].IsOperator(QLatin1StringView(".")))
                 && !(k + 1 < t.size() && t[k + 1].IsOperator(QLatin1StringView("=>"))))
            replace(k, QStringLiteral("SELF.") + t[k].Text);
        ++k;
    }
    return text + source.mid(copiedTo);
}

} // namespace

std::shared_ptr<TPlsqlPackageState> TypeBodyState(TEngineDatabase& database, const TSchemaType& type)
{
    QString source;
    bool found = false;
    RunCatalogSql(database, "SELECT source FROM \"ENGINE$PACKAGES\" WHERE name = ?1 AND type = 'TYPE BODY'", {type.Name},
                  [&](sqlite3_stmt* row) {
                      source = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
                      found = true;
                  });
    if (!found)
        return nullptr;
    auto state = std::make_shared<TPlsqlPackageState>();
    state->Name = type.Name;
    state->Source = source;
    state->Body = std::make_shared<const TPlsqlUnit>(ParsePlsqlPackage(PackageText(source, type)));
    state->Header = state->Body;
    for (const TPlsqlSubprogram& s : state->Body->Block.Subprograms)
        state->Public.insert(s.Name);
    return state;
}

bool IsObjectMethodName(TEngineDatabase& database, const QString& name)
{
    QStringList types;
    RunCatalogSql(database, "SELECT name FROM \"ENGINE$PACKAGES\" WHERE type = 'TYPE' AND status = 'VALID'", {},
                  [&](sqlite3_stmt* row) { types << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))); });
    for (const QString& typeName : std::as_const(types))
        if (const std::shared_ptr<const TSchemaType> type = FindSchemaType(database, typeName))
            for (const TSchemaTypeMethod& method : type->Methods)
                if (method.Name == name)
                    return true;
    return false;
}
