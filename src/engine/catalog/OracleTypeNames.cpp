// Declared column types as Oracle's dictionary shows them.
#include "engine/catalog/OracleTypeNames.h"

#include <QHash>
#include <QStringList>

TDeclaredType ParseDeclaredType(const QString& declared)
{
    TDeclaredType type;
    const QString text = declared.trimmed().toUpper();
    const int open = int(text.indexOf(u'('));
    type.Name = (open < 0 ? text : text.left(open)).simplified();
    // VARCHAR2 CHAR(30) is VARCHAR2(30 CHAR) as the table definition keeps it.
    if (type.Name.endsWith(QLatin1String(" CHAR"))) {
        type.Name.chop(5);
        type.CharacterLength = true;
    }
    int first = -1;
    int second = -1;
    if (open >= 0) {
        const QStringList numbers = text.mid(open + 1).section(u')', 0, 0).split(u',');
        bool ok = false;
        first = numbers.value(0).trimmed().toInt(&ok);
        if (!ok)
            first = -1;
        if (numbers.size() > 1) {
            second = numbers[1].trimmed().toInt(&ok);
            if (!ok)
                second = -1;
        }
    }
    const QString& name = type.Name;
    if (name == QLatin1String("NUMBER") || name == QLatin1String("DECIMAL") || name == QLatin1String("NUMERIC")) {
        type.Name = QStringLiteral("NUMBER");
        type.Length = 22;
        type.Precision = first;
        type.Scale = first >= 0 ? std::max(second, 0) : -1;
        type.Code = type.Scale == 0 && type.Precision > 0 && type.Precision <= 9 ? 3 : 4;
    } else if (name == QLatin1String("INTEGER") || name == QLatin1String("INT") || name == QLatin1String("SMALLINT")) {
        type.Name = QStringLiteral("NUMBER");
        type.Length = 22;
        type.Scale = 0;
        type.Code = 4;
    } else if (name == QLatin1String("FLOAT") || name == QLatin1String("REAL") || name.startsWith(QLatin1String("DOUBLE"))
               || name == QLatin1String("BINARY_FLOAT") || name == QLatin1String("BINARY_DOUBLE")) {
        type.Length = name == QLatin1String("BINARY_FLOAT") ? 4 : name == QLatin1String("BINARY_DOUBLE") ? 8 : 22;
        type.Precision = name == QLatin1String("FLOAT") ? (first >= 0 ? first : 126) : -1;
        type.Code = 4;
    } else if (name == QLatin1String("DATE")) {
        type.Length = 7;
        type.Code = 12;
    } else if (name.startsWith(QLatin1String("TIMESTAMP"))) {
        type.Length = 11;
        type.Scale = first >= 0 ? first : 6;
        type.Code = 187;
    } else if (name == QLatin1String("INTERVAL_DAY_TO_SECOND")) {
        // Kept as one word in SQLite's schema (ddl/TableDefinition); Oracle names the precisions.
        type.Precision = first >= 0 ? first : 2;
        type.Scale = second >= 0 ? second : 6;
        type.Name = QStringLiteral("INTERVAL DAY(%1) TO SECOND(%2)").arg(type.Precision).arg(type.Scale);
        type.Length = 11;
        type.Code = 5; // the values are kept as text
    } else if (name == QLatin1String("INTERVAL_YEAR_TO_MONTH")) {
        type.Precision = first >= 0 ? first : 2;
        type.Scale = 0;
        type.Name = QStringLiteral("INTERVAL YEAR(%1) TO MONTH").arg(type.Precision);
        type.Length = 5;
        type.Code = 5;
    } else if (name == QLatin1String("LONG")) {
        type.Code = 8;
    } else if (name == QLatin1String("LONG RAW")) {
        type.Code = 24;
    } else if (name == QLatin1String("RAW")) {
        type.Length = std::max(first, 0);
        type.Code = 23;
    } else if (name == QLatin1String("CLOB") || name == QLatin1String("NCLOB")) {
        type.Length = 4000;
        type.Code = 112;
    } else if (name == QLatin1String("BLOB")) {
        type.Length = 4000;
        type.Code = 113;
    } else {
        // VARCHAR2, CHAR and whatever else a file may hold count as text.
        type.Length = first >= 0 ? first : (name.endsWith(QLatin1String("CHAR")) ? 1 : 4000);
        type.Code = 5;
        type.CharacterLength = type.CharacterLength || name.startsWith(u'N');
    }
    return type;
}

bool IsTextType(const TDeclaredType& type)
{
    static const QStringList names = {"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR", "CHARACTER"};
    return names.contains(type.Name);
}
