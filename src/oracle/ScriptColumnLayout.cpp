#include "ScriptColumnLayout.h"

#include "oracle/OracleQuery.h"
#include "oracle/OracleTypes.h"

#include <QLocale>

#include <cmath>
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

QString ScriptValueText(const TOracleValue& value, const QLocale& locale)
{
    switch (value.Kind()) {
    case TOracleValue::Null:
        return QString();
    case TOracleValue::Float: {
        const double number = value.ToDouble();
        // Whole numbers, the most common kind, skip the general conversion.
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        QString text = QString::number(number, 'g', 15);
        const QString point = locale.decimalPoint();
        return point == "." ? text : text.replace('.', point);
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

TScriptRowLayout::TScriptRowLayout(const QList<TScriptColumn>& columns, int colWidth) : Columns(columns)
{
    for (const TScriptColumn& column : columns) {
        Offsets << LineWidth + (Widths.isEmpty() ? 0 : 1);
        Widths << ScriptColumnWidth(column, colWidth);
        LineWidth = Offsets.last() + Widths.last();
    }
}

// A line starts as blanks of its full width; each column's text is copied into its place.
void TScriptRowLayout::FormatColumnText(QString& line, qsizetype column, const QString& text) const
{
    const qsizetype width = Widths[column];
    const qsizetype length = std::min<qsizetype>(text.size(), width);
    const qsizetype start = Offsets[column] + (IsNumber(Columns[column].Type) ? width - length : 0);
    std::copy_n(text.constData(), length, line.data() + start);
}

QString TScriptRowLayout::HeaderLine() const
{
    QString line(LineWidth, ' ');
    for (qsizetype i = 0; i < Columns.size(); ++i)
        FormatColumnText(line, i, Columns[i].Name);
    return line;
}

QString TScriptRowLayout::RulerLine() const
{
    QString line(LineWidth, ' ');
    for (qsizetype i = 0; i < Columns.size(); ++i)
        FormatColumnText(line, i, QString(Widths[i], '-'));
    return line;
}

QString TScriptRowLayout::RowLine(const QList<TOracleValue>& row) const
{
    QString line(LineWidth, ' ');
    // Line breaks become blanks before the text is fitted, so the columns stay aligned.
    for (qsizetype i = 0; i < Columns.size(); ++i) {
        QString text = ScriptValueText(row[i], Locale);
        if (text.contains('\r'))
            text.replace("\r\n", " ");
        FormatColumnText(line, i, text);
    }
    return line;
}
