// The DDL is built from the dictionary views, so it says what a user querying them would read.
// Keywords, quoting and line breaks follow Oracle's output without the EDITIONABLE word, which
// the engine's statements would not take back.
#include "engine/catalog/MetadataDdl.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/DictionaryViews.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/sql/SqlToken.h"

#include <sqlite3.h>

namespace {

using TRow = QStringList;

// The rows of sql with text parameters; Null reads as a null QString.
QList<TRow> Rows(TEngineDatabase& database, const char* sql, const QStringList& parameters)
{
    QList<TRow> rows;
    RunCatalogSql(database, sql, parameters, [&](sqlite3_stmt* statement) {
        TRow row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row << (text ? QString::fromUtf8(text) : QString());
        }
        rows << row;
    });
    return rows;
}

QString Qualified(const QString& owner, const QString& name)
{
    return QuotedName(owner) + u'.' + QuotedName(name);
}

QString QuotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QuotedName(name);
    return quoted.join(QLatin1String(", "));
}

[[noreturn]] void NotFound(const QString& name, const QString& type, const QString& schema)
{
    throw TEngineError::Oracle(31603, QStringLiteral("object \"%1\" of type %2 not found in schema \"%3\"").arg(name, type, schema));
}

// A column's type as Oracle's DDL writes it: NUMBER(4,0), VARCHAR2(10 CHAR), NUMBER(*,0).
QString ColumnType(const TRow& c)
{
    const QString& type = c[1];
    const QString& precision = c[3];
    const QString& scale = c[4];
    if (type == QLatin1String("NUMBER")) {
        if (!precision.isNull())
            return QStringLiteral("NUMBER(%1,%2)").arg(precision, scale.isNull() ? QStringLiteral("0") : scale);
        return scale.isNull() ? type : QStringLiteral("NUMBER(*,%1)").arg(scale);
    }
    if (type == QLatin1String("FLOAT"))
        return precision.isNull() ? type : QStringLiteral("FLOAT(%1)").arg(precision);
    if (type == QLatin1String("VARCHAR2") || type == QLatin1String("CHAR"))
        return QStringLiteral("%1(%2%3)").arg(type, c[5], c[6] == QLatin1String("C") ? QStringLiteral(" CHAR") : QString());
    if (type == QLatin1String("NVARCHAR2") || type == QLatin1String("NCHAR"))
        return QStringLiteral("%1(%2)").arg(type, c[5]);
    if (type == QLatin1String("RAW"))
        return QStringLiteral("RAW(%1)").arg(c[2]);
    return type;
}

QString TableDdl(TEngineDatabase& database, const QString& owner, const QString& name)
{
    const QList<TRow> columns = Rows(database,
        "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED, DATA_DEFAULT"
        " FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = ?1 ORDER BY COLUMN_ID", {name});
    const QList<TRow> constraints = Rows(database,
        "SELECT c.CONSTRAINT_NAME, c.CONSTRAINT_TYPE, c.SEARCH_CONDITION, c.STATUS, c.GENERATED, c.DELETE_RULE,"
        " r.TABLE_NAME, r.CONSTRAINT_NAME FROM ALL_CONSTRAINTS c LEFT JOIN ALL_CONSTRAINTS r"
        " ON r.CONSTRAINT_NAME = c.R_CONSTRAINT_NAME WHERE c.TABLE_NAME = ?1", {name});
    auto columnsOf = [&](const QString& constraint) {
        QStringList names;
        for (const TRow& row : Rows(database, "SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE CONSTRAINT_NAME = ?1"
                                              " ORDER BY POSITION", {constraint}))
            names << row[0];
        return names;
    };
    auto state = [](const TRow& k) { return k[3] == QLatin1String("ENABLED") ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE"); };

    QStringList lines;
    for (const TRow& c : columns) {
        QString line = u'\t' + QuotedName(c[0]) + u' ' + ColumnType(c);
        if (!c[7].isNull())
            line += QLatin1String(" DEFAULT ") + c[7].trimmed();
        // A NOT NULL check is part of its column, named only when the user named it.
        for (const TRow& k : constraints)
            if (k[1] == QLatin1String("C") && k[2] == QuotedName(c[0]) + QLatin1String(" IS NOT NULL")) {
                if (k[4] != QLatin1String("GENERATED NAME"))
                    line += QLatin1String(" CONSTRAINT ") + QuotedName(k[0]);
                line += QLatin1String(" NOT NULL ") + state(k);
            }
        lines << line;
    }
    for (const TRow& k : constraints) {
        const QString head = QLatin1String("\t CONSTRAINT ") + QuotedName(k[0]);
        if (k[1] == QLatin1String("P") || k[1] == QLatin1String("U")) {
            lines << head + (k[1] == QLatin1String("P") ? QLatin1String(" PRIMARY KEY (") : QLatin1String(" UNIQUE (")) + QuotedList(columnsOf(k[0]))
                         + QLatin1String(")\n  USING INDEX  ") + state(k);
        } else if (k[1] == QLatin1String("R")) {
            QString line = head + QLatin1String(" FOREIGN KEY (") + QuotedList(columnsOf(k[0])) + QLatin1String(")\n\t  REFERENCES ")
                           + Qualified(owner, k[6]) + QLatin1String(" (") + QuotedList(columnsOf(k[7])) + u')';
            if (k[5] == QLatin1String("CASCADE"))
                line += QLatin1String(" ON DELETE CASCADE");
            else if (k[5] == QLatin1String("SET NULL"))
                line += QLatin1String(" ON DELETE SET NULL");
            lines << line + u' ' + state(k);
        } else if (k[1] == QLatin1String("C") && !k[2].endsWith(QLatin1String(" IS NOT NULL"))) {
            lines << head + QLatin1String(" CHECK (") + k[2] + QLatin1String(") ") + state(k);
        }
    }
    return QLatin1String("\n  CREATE TABLE ") + Qualified(owner, name) + QLatin1String(" \n   (") + lines.join(QLatin1String(", \n"))
           + QLatin1String("\n   ) ");
}

QString IndexDdl(TEngineDatabase& database, const QString& owner, const QString& name)
{
    const QList<TRow> index = Rows(database, "SELECT TABLE_NAME, UNIQUENESS FROM ALL_INDEXES WHERE INDEX_NAME = ?1", {name});
    if (index.isEmpty())
        NotFound(name, QStringLiteral("INDEX"), owner);
    QStringList columns;
    for (const TRow& c : Rows(database, "SELECT COLUMN_NAME, DESCEND FROM ALL_IND_COLUMNS WHERE INDEX_NAME = ?1"
                                        " ORDER BY COLUMN_POSITION", {name}))
        columns << QuotedName(c[0]) + (c[1] == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString());
    return QLatin1String("\n  CREATE ") + (index[0][1] == QLatin1String("UNIQUE") ? QLatin1String("UNIQUE ") : QLatin1String(""))
           + QLatin1String("INDEX ") + Qualified(owner, name) + QLatin1String(" ON ") + Qualified(owner, index[0][0]) + QLatin1String(" (")
           + columns.join(QLatin1String(", ")) + QLatin1String(") \n  ");
}

QString ViewDdl(TEngineDatabase& database, const QString& owner, const QString& name)
{
    const QList<TRow> view = Rows(database, "SELECT TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ?1", {name});
    if (view.isEmpty())
        NotFound(name, QStringLiteral("VIEW"), owner);
    QStringList columns;
    for (const TRow& c : Rows(database, "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = ?1 ORDER BY COLUMN_ID", {name}))
        columns << c[0];
    // A view that does not compile has no columns to list.
    const QString list = columns.isEmpty() ? QString() : QLatin1String(" (") + QuotedList(columns) + u')';
    return QLatin1String("\n  CREATE OR REPLACE FORCE VIEW ") + Qualified(owner, name) + list + QLatin1String(" AS \n  ") + view[0][0];
}

QString SequenceDdl(TEngineDatabase& database, const QString& owner, const QString& name)
{
    const QList<TRow> rows = Rows(database, "SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, LAST_NUMBER, CACHE_SIZE, CYCLE_FLAG, ORDER_FLAG"
                                            " FROM ALL_SEQUENCES WHERE SEQUENCE_NAME = ?1", {name});
    if (rows.isEmpty())
        NotFound(name, QStringLiteral("SEQUENCE"), owner);
    const TRow& s = rows[0];
    const QString cache = s[4] == QLatin1String("0") ? QStringLiteral("NOCACHE") : QLatin1String("CACHE ") + s[4];
    return QStringLiteral("\n   CREATE SEQUENCE  %1  MINVALUE %2 MAXVALUE %3 INCREMENT BY %4 START WITH %5 %6  %7  %8 ")
        .arg(Qualified(owner, name), s[0], s[1], s[2], s[3], cache,
             s[6] == QLatin1String("Y") ? QStringLiteral("ORDER") : QStringLiteral("NOORDER"),
             s[5] == QLatin1String("Y") ? QStringLiteral("CYCLE") : QStringLiteral("NOCYCLE"));
}

QString SynonymDdl(TEngineDatabase& database, const QString& owner, const QString& name)
{
    const QList<TRow> rows = Rows(database, "SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2",
                                  {owner, name});
    if (rows.isEmpty())
        NotFound(name, QStringLiteral("SYNONYM"), owner);
    const QString target = Qualified(rows[0][0], rows[0][1]);
    if (owner == QLatin1String("PUBLIC"))
        return QLatin1String("\n  CREATE OR REPLACE PUBLIC SYNONYM ") + QuotedName(name) + QLatin1String(" FOR ") + target;
    return QLatin1String("\n  CREATE OR REPLACE SYNONYM ") + Qualified(owner, name) + QLatin1String(" FOR ") + target;
}

// A stored unit's source from ALL_SOURCE with its kind in capitals and its name written out as
// "OWNER"."NAME".
QString UnitText(TEngineDatabase& database, const QString& owner, const QString& name, const QString& type)
{
    QString text;
    for (const TRow& line : Rows(database, "SELECT TEXT FROM ALL_SOURCE WHERE NAME = ?1 AND TYPE = ?2 ORDER BY LINE", {name, type}))
        text += line[0];
    if (text.isEmpty())
        NotFound(name, QString(type).replace(u' ', u'_'), owner);
    // The kind words, then the name, maybe qualified, maybe quoted.
    const TSqlTokens tokens = TokenizeSql(text);
    int i = type.count(u' ') + 1;
    if (i >= tokens.size())
        return text;
    if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView(".")))
        i += 2;
    const qsizetype nameEnd = tokens[i].End();
    return type + u' ' + Qualified(owner, name) + u' ' + text.mid(nameEnd).trimmed();
}

QString UnitDdl(TEngineDatabase& database, const QString& owner, const QString& name, const QString& type)
{
    QString ddl = QLatin1String("\n  CREATE OR REPLACE ") + UnitText(database, owner, name, type);
    if (type == QLatin1String("TRIGGER")) {
        const QList<TRow> status = Rows(database, "SELECT STATUS FROM ALL_TRIGGERS WHERE TRIGGER_NAME = ?1", {name});
        ddl += QLatin1String("\n/\nALTER TRIGGER ") + Qualified(owner, name)
               + (!status.isEmpty() && status[0][0] == QLatin1String("DISABLED") ? QLatin1String(" DISABLE") : QLatin1String(" ENABLE"));
    }
    return ddl;
}

void GetDdl(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    RunGuarded(context, [&] {
        TEngineDatabase& database = *DatabaseOf(context);
        const QString schema = count > 2 ? ArgumentText(arguments[2]) : QString();
        ResultText(context, ObjectDdl(database, ArgumentText(arguments[0]), ArgumentText(arguments[1]), schema));
    });
}

const TFunctionEntry Entries[] = {
    {"DBMS_METADATA.GET_DDL", 2, GetDdl, false},
    {"DBMS_METADATA.GET_DDL", 3, GetDdl, false},
    {"DBMS_METADATA.GET_DDL", 4, GetDdl, false},
    {"DBMS_METADATA.GET_DDL", 5, GetDdl, false},
    {"DBMS_METADATA.GET_DDL", 6, GetDdl, false},
};

} // namespace

QString ObjectDdl(TEngineDatabase& database, const QString& objectType, const QString& name, const QString& schema)
{
    const QString type = objectType.trimmed().toUpper().replace(u' ', u'_');
    const QString owner = schema.isEmpty() ? database.User() : schema;
    EnsureDictionaryViews(database);
    auto exists = [&](const char* sql) { return !Rows(database, sql, {owner, name}).isEmpty(); };
    // The engine's objects belong to the user who logs on; public synonyms to PUBLIC.
    if (type == QLatin1String("SYNONYM"))
        return SynonymDdl(database, owner, name);
    if (owner != database.User())
        NotFound(name, type, owner);
    if (type == QLatin1String("TABLE")) {
        if (!exists("SELECT 1 FROM ALL_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"))
            NotFound(name, type, owner);
        return TableDdl(database, owner, name);
    }
    if (type == QLatin1String("VIEW"))
        return ViewDdl(database, owner, name);
    if (type == QLatin1String("INDEX"))
        return IndexDdl(database, owner, name);
    if (type == QLatin1String("SEQUENCE"))
        return SequenceDdl(database, owner, name);
    if (type == QLatin1String("TRIGGER") || type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION"))
        return UnitDdl(database, owner, name, type);
    if (type == QLatin1String("PACKAGE_SPEC"))
        return UnitDdl(database, owner, name, QStringLiteral("PACKAGE"));
    if (type == QLatin1String("PACKAGE_BODY"))
        return UnitDdl(database, owner, name, QStringLiteral("PACKAGE BODY"));
    if (type == QLatin1String("TYPE_SPEC"))
        return UnitDdl(database, owner, name, QStringLiteral("TYPE"));
    if (type == QLatin1String("TYPE_BODY"))
        return UnitDdl(database, owner, name, QStringLiteral("TYPE BODY"));
    if (type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) {
        // The package or type, then its body when there is one, as Oracle gives both.
        QString ddl = UnitDdl(database, owner, name, type);
        if (!Rows(database, "SELECT 1 FROM ALL_SOURCE WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3", {owner, name, type + QLatin1String(" BODY")}).isEmpty())
            ddl += QLatin1String("\n/\n") + UnitDdl(database, owner, name, type + QLatin1String(" BODY"));
        return ddl;
    }
    throw TEngineError::Oracle(31600, QStringLiteral("invalid input value %1 for parameter OBJECT_TYPE in function GET_DDL").arg(objectType));
}

void RegisterMetadataFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
