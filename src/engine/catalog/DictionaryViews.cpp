#include "engine/catalog/DictionaryViews.h"

#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaDictionary.h"
#include "engine/plsql/ObjectTypes.h"
#include "engine/plsql/PlsqlCatalog.h"
#include "engine/sql/SqlToken.h"

#include <QSet>

namespace {

const QSet<QString>& ViewNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> all;
        for (const QString& name : DataDictionaryViewNames() + SchemaDictionaryViewNames() + TypeDictionaryViewNames())
            all.insert(name);
        // DBMS_METADATA reads the views while a statement runs, which cannot make them.
        all.insert(QStringLiteral("DBMS_METADATA"));
        return all;
    }();
    return names;
}

} // namespace

bool IsSessionView(const QString& name)
{
    static const QSet<QString> sequenceViews = [] {
        QSet<QString> names;
        for (const QString& view : SequenceViewNames())
            names.insert(view);
        return names;
    }();
    return ViewNames().contains(name) || sequenceViews.contains(name);
}

bool NamesDictionaryView(QStringView sql)
{
    // Every dictionary view's name holds a "_": only the words around one are looked up, so a
    // long INSERT of literal rows costs one search.
    for (qsizetype at = sql.indexOf(u'_'); at >= 0;) {
        qsizetype begin = at;
        while (begin > 0 && IsNamePart(sql[begin - 1]))
            --begin;
        qsizetype end = at;
        while (end < sql.size() && IsNamePart(sql[end]))
            ++end;
        if (ViewNames().contains(sql.sliced(begin, end - begin).toString().toUpper()))
            return true;
        at = sql.indexOf(u'_', end);
    }
    return false;
}

void EnsureDictionaryViews(TEngineDatabase& database)
{
    // They are made in one go: the last one made stands for all of them.
    static const QString last = TypeDictionaryViewNames().constLast();
    bool present = false;
    RunCatalogSql(database, "SELECT 1 FROM temp.sqlite_schema WHERE type = 'view' AND name = ?1", {last},
                  [&](sqlite3_stmt*) { present = true; });
    if (present)
        return;
    InstallDataDictionary(database);
    InstallSchemaDictionary(database);
    InstallTypeDictionary(database);
}
