// Generation of the INSTEAD OF programs of views from the trigger catalog.
#include "engine/ddl/InsteadOfTriggers.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"

#include <sqlite3.h>

void RebuildViewProgram(TEngineDatabase& database, const QString& view)
{
    const QString schemaView = SchemaName(database, view, "view");
    if (schemaView.isEmpty())
        return;
    const QStringList columns = CatalogColumn(database, "SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid", {schemaView});
    QStringList oldValues;
    QStringList newValues;
    for (const QString& column : columns) {
        oldValues.append(QStringLiteral("OLD.") + QuotedName(column));
        newValues.append(QStringLiteral("NEW.") + QuotedName(column));
    }
    for (const char* eventName : {"INSERT", "UPDATE", "DELETE"}) {
        const QString event = QLatin1String(eventName);
        const QString trigger = QuotedName(QStringLiteral("ENGINE$%1$%2").arg(event, view));
        CatalogExec(database, QStringLiteral("DROP TRIGGER IF EXISTS main.%1").arg(trigger).toUtf8().constData(), {});
        QStringList steps;
        RunCatalogSql(database,
                      "SELECT trigger_name FROM \"ENGINE$TRIGGERS\" WHERE table_name = ?1 AND timing = 'INSTEAD OF'"
                      " AND status = 'ENABLED' AND ',' || events || ',' LIKE '%,' || ?2 || ',%' ORDER BY position",
                      {view, event}, [&](sqlite3_stmt* s) {
                          const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                          steps.append(QStringLiteral("SELECT ora_fire_trigger('%1', '%2', %3, %4)")
                                           .arg(QString(name).replace(u'\'', QLatin1String("''")), event,
                                                event == QLatin1String("INSERT") ? QStringLiteral("NULL")
                                                                                 : "json_array(" + oldValues.join(QLatin1String(", ")) + u')',
                                                event == QLatin1String("DELETE") ? QStringLiteral("NULL")
                                                                                 : "json_array(" + newValues.join(QLatin1String(", ")) + u')'));
                      });
        if (steps.isEmpty())
            continue;
        steps.append(QStringLiteral("SELECT ora_view_row()"));
        CatalogExec(database,
                    QStringLiteral("CREATE TRIGGER main.%1 INSTEAD OF %2 ON %3 FOR EACH ROW BEGIN %4; END")
                        .arg(trigger, event, QuotedName(schemaView), steps.join(QLatin1String("; ")))
                        .toUtf8()
                        .constData(),
                    {});
    }
}
