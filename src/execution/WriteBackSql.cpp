// SQL text of the write-back statements: literals, names and the as-read conditions.
#include "execution/WriteBackSql.h"

#include "execution/CellText.h"
#include "oracle/OracleTypes.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>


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

// The text of a number for the to_number format model: every digit, no exponent (the model
// takes none). Empty when it needs more integer or fraction digits than the model holds.
QString ModelNumberText(const TOracleValue& value)
{
    const QString text = value.Kind() == TOracleValue::Float ? PlainNumberText(value.ToDouble()) : value.ToString();
    const qsizetype point = text.indexOf(u'.');
    const qsizetype whole = (point < 0 ? text.size() : point) - (text.startsWith(u'-') ? 1 : 0);
    const qsizetype fraction = point < 0 ? 0 : text.size() - point - 1;
    return whole > 37 || fraction > 25 ? QString() : text;
}

// A number as to_number(...) of its exact decimal text with "," as the decimal character; a
// whole number of 64 bits, and a value the format model cannot hold (38 integer digits, more
// than 25 fraction digits), as a plain SQL number, which reads back as the same value.
QString NumberLiteral(const TOracleValue& value)
{
    // A whole number as itself: exact in Oracle and kept as an integer by the embedded engine,
    // whose to_number gives a double, which holds no more than 15 digits for sure.
    if (value.Kind() == TOracleValue::Integer)
        return QString::number(value.ToInt64());
    QString text = ModelNumberText(value);
    if (text.isEmpty())
        return value.Kind() == TOracleValue::Float ? DisplayNumberText(value.ToDouble()) : value.ToString();
    text.replace('.', ',');
    return "to_number('" + text + "','9999999999999999999999999999999999999D9999999999999999999999999', "
           "'NLS_NUMERIC_CHARACTERS = '',''''')";
}

QString QuotedText(QString text)
{
    return "'" + text.replace('\'', "''") + "'";
}

QString DateLiteral(const QDateTime& value)
{
    return "to_date('" + value.toString("dd.MM.yyyy HH:mm:ss") + "','DD.MM.YYYY HH24:MI:SS')";
}

QString TimestampLiteral(const QDateTime& value)
{
    return "to_timestamp('" + value.toString("dd.MM.yyyy HH:mm:ss.zzz") + "','DD.MM.YYYY HH24:MI:SS.FF3')";
}

}

QString WriteBackLiteral(const TOracleValue& value, TColumnType type)
{
    if (value.IsNull())
        return "NULL";
    switch (type) {
    case TColumnType::Date:
        return DateLiteral(value.ToDateTime());
    case TColumnType::Double:
        return NumberLiteral(value);
    default:
        return QuotedText(value.ToString());
    }
}

QString WriteBackCondition(const QString& name, const TOracleValue& asRead, int fieldType)
{
    if (fieldType == otClob || fieldType == otBlob || fieldType == otLong || fieldType == otLongRaw)
        return QString();
    // Oracle reads an empty text as Null.
    if (asRead.IsNull() || (asRead.Kind() == TOracleValue::Text && asRead.ToString().isEmpty()))
        return name + " IS NULL";
    switch (asRead.Kind()) {
    case TOracleValue::Float:
    case TOracleValue::Integer:
    case TOracleValue::Decimal:
        return name + "=" + NumberLiteral(asRead);
    case TOracleValue::DateTime: {
        const QDateTime read = asRead.ToDateTime();
        // The grid keeps a TIMESTAMP cut to the millisecond: any value within it matches.
        if (fieldType == otTimestamp)
            return name + ">=" + TimestampLiteral(read) + " AND " + name + "<" + TimestampLiteral(read.addMSecs(1));
        return name + "=" + DateLiteral(read);
    }
    case TOracleValue::Binary:
        return name + "=hextoraw('" + asRead.ToString() + "')";
    default:
        return name + "=" + QuotedText(asRead.ToString());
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
