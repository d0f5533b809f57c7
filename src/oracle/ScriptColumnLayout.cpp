#include "ScriptColumnLayout.h"

#include "oracle/OracleQuery.h"
#include "oracle/OracleTypes.h"

#include <QLocale>
#include <QStringList>

namespace {

bool IsNumber(int type)
{
    return type == otInteger || type == otFloat;
}

int TypeWidth(const TScriptColumn& column, int colWidth)
{
    switch (column.Type) {
    case otInteger:
    case otFloat: {
        const int width = column.Precision + 1 + (column.Scale != 0 ? 1 : 0);
        return width <= 1 ? 10 : width;
    }
    case otString:
        return column.Size;
    case otLong:
    case otClob:
        return colWidth;
    case otDate:
        return int(QLocale().dateFormat(QLocale::ShortFormat).size());
    case otLongRaw:
    case 108: // object
    case 110: // REF
    case otBlob:
    case 114: // BFILE
        return 11;
    default:
        return 0;
    }
}

}

QList<TScriptColumn> ScriptColumns(const TOracleQuery& query)
{
    QList<TScriptColumn> columns;
    for (int i = 0; i < query.FieldCount(); ++i)
        columns << TScriptColumn {query.FieldName(i), query.FieldType(i), query.FieldPrecision(i),
                                  query.FieldScale(i), query.FieldSize(i)};
    return columns;
}

int ScriptColumnWidth(const TScriptColumn& column, int colWidth)
{
    int width = TypeWidth(column, colWidth);
    // A DATE column keeps the width of its dates even where that cuts its own name.
    if (width < column.Name.size() && column.Type != otDate)
        width = int(column.Name.size());
    if (colWidth > 0 && colWidth < width)
        width = colWidth;
    return width;
}

QString FormatColumnText(const QString& text, const TScriptColumn& column, int colWidth)
{
    const int width = ScriptColumnWidth(column, colWidth);
    const QString cut = text.left(width);
    return IsNumber(column.Type) ? cut.rightJustified(width) : cut.leftJustified(width);
}

QString ScriptValueText(const TOracleValue& value)
{
    const QLocale locale;
    switch (value.Kind()) {
    case TOracleValue::Null:
        return QString();
    case TOracleValue::Float: {
        QString text = QString::number(value.ToDouble(), 'g', 15);
        return text.replace('.', locale.decimalPoint());
    }
    case TOracleValue::Integer:
        return QString::number(value.ToInt64());
    case TOracleValue::DateTime: {
        const QDateTime dt = value.ToDateTime();
        const QString date = locale.toString(dt.date(), QLocale::ShortFormat);
        return dt.time() == QTime(0, 0) ? date : date + ' ' + dt.time().toString("HH:mm:ss");
    }
    case TOracleValue::Text:
        return value.ToString();
    case TOracleValue::Binary:
        return QString::fromLatin1(value.ToBytes().toHex().toUpper());
    }
    return QString();
}

QString ScriptHeaderLine(const QList<TScriptColumn>& columns, int colWidth)
{
    QStringList parts;
    for (const TScriptColumn& column : columns)
        parts << FormatColumnText(column.Name, column, colWidth);
    return parts.join(' ');
}

QString ScriptRulerLine(const QList<TScriptColumn>& columns, int colWidth)
{
    QStringList parts;
    for (const TScriptColumn& column : columns)
        parts << FormatColumnText(QString(40, '-'), column, colWidth).replace(' ', '-');
    return parts.join(' ');
}

QString ScriptRowLine(const QList<TScriptColumn>& columns, const QList<TOracleValue>& row, int colWidth)
{
    QStringList parts;
    // Line breaks become blanks before the text is fitted, so the columns stay aligned.
    for (qsizetype i = 0; i < columns.size(); ++i)
        parts << FormatColumnText(ScriptValueText(row[i]).replace("\r\n", " "), columns[i], colWidth);
    return parts.join(' ');
}
