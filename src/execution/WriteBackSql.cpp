#include "execution/WriteBackSql.h"

#include <QRegularExpression>
#include <QSet>

#include <charconv>

namespace {

// The words Oracle reserves: as column names they must be quoted.
const QSet<QString>& ReservedWords()
{
    static const QSet<QString> words = [] {
        const QString list = QStringLiteral(
            "ACCESS ADD ALL ALTER AND ANY AS ASC AUDIT BETWEEN BY CHAR CHECK CLUSTER COLUMN COMMENT "
            "COMPRESS CONNECT CREATE CURRENT DATE DECIMAL DEFAULT DELETE DESC DISTINCT DROP ELSE "
            "EXCLUSIVE EXISTS FILE FLOAT FOR FROM GRANT GROUP HAVING IDENTIFIED IMMEDIATE IN INCREMENT "
            "INDEX INITIAL INSERT INTEGER INTERSECT INTO IS LEVEL LIKE LOCK LONG MAXEXTENTS MINUS "
            "MLSLABEL MODE MODIFY NOAUDIT NOCOMPRESS NOT NOWAIT NULL NUMBER OF OFFLINE ON ONLINE OPTION "
            "OR ORDER PCTFREE PRIOR PRIVILEGES PUBLIC RAW RENAME RESOURCE REVOKE ROW ROWID ROWNUM ROWS "
            "SELECT SESSION SET SHARE SIZE SMALLINT START SUCCESSFUL SYNONYM SYSDATE TABLE THEN TO "
            "TRIGGER UID UNION UNIQUE UPDATE USER VALIDATE VALUES VARCHAR VARCHAR2 VIEW WHENEVER WHERE WITH");
        const QStringList split = list.split(' ');
        return QSet<QString>(split.begin(), split.end());
    }();
    return words;
}

// The shortest decimal text that reads back as the same double, so no digit the cell holds is
// lost (a fixed 15 digits would round longer numbers).
QString ShortestNumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString NumberLiteral(const TOracleValue& value)
{
    QString text = value.Kind() == TOracleValue::Integer ? QString::number(value.ToInt64())
                                                         : ShortestNumberText(value.ToDouble());
    text.replace('.', ',');
    return "to_number('" + text + "','9999999999999999999999999999999999999D9999999999999999999999999', "
           "'NLS_NUMERIC_CHARACTERS = '',''''')";
}

}

QString WriteBackLiteral(const TOracleValue& value, TColumnType type)
{
    if (value.IsNull())
        return "NULL";
    switch (type) {
    case TColumnType::Date:
        return "to_date('" + value.ToDateTime().toString("dd.MM.yyyy HH:mm:ss") + "','DD.MM.YYYY HH24:MI:SS')";
    case TColumnType::Double:
        return NumberLiteral(value);
    default: {
        QString text = value.ToString();
        return "'" + text.replace('\'', "''") + "'";
    }
    }
}

QString WriteBackColumnName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    if (plain.match(name).hasMatch() && !ReservedWords().contains(name))
        return name;
    QString quoted = name;
    return '"' + quoted.replace('"', "\"\"") + '"';
}
