#include "execution/GridCopyText.h"

#include "execution/CellText.h"
#include "execution/WriteBackSql.h"

#include <QRegularExpression>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// Each row's cells as text, put together with the given separator and field form.
template <class Field>
QString Rows(const TGridExportTable& table, const QString& separator, Field field)
{
    QString text;
    for (int row = 0; row < table.RowCount; ++row) {
        for (int column = 0; column < table.Names.size(); ++column) {
            if (column > 0)
                text += separator;
            text += field(table.Value(row, column), column);
        }
        text += LineEnd;
    }
    return text;
}

bool IsNumber(const TOracleValue& value)
{
    const auto kind = value.Kind();
    return kind == TOracleValue::Integer || kind == TOracleValue::Float || kind == TOracleValue::Decimal;
}

// The kind a literal is written as: a value's own kind where it is a number or a date (whole
// numbers come in columns of no kind), else its column's.
TColumnType LiteralType(const TOracleValue& value, TColumnType column)
{
    if (IsNumber(value))
        return TColumnType::Double;
    if (value.Kind() == TOracleValue::DateTime)
        return TColumnType::Date;
    return column;
}

// A number column, or one whose every value is a number.
bool RightAligned(const TGridExportTable& table, int column)
{
    if (table.Types[column] == TColumnType::Double)
        return true;
    bool numbers = false;
    for (int row = 0; row < table.RowCount; ++row) {
        const TOracleValue value = table.Value(row, column);
        if (!value.IsNull() && !IsNumber(value))
            return false;
        numbers = numbers || !value.IsNull();
    }
    return numbers;
}

QString MarkdownCell(const QString& text)
{
    QString cell = text;
    cell.replace(u'\\', QStringLiteral("\\\\")).replace(u'|', QStringLiteral("\\|"));
    cell.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(u'\n', QStringLiteral("<br>"));
    cell.replace(u'\r', QStringLiteral("<br>"));
    return cell;
}

}

QString CopyWithHeadersText(const TGridExportTable& table)
{
    QString text = table.Names.join(u'\t') + LineEnd;
    text += Rows(table, QStringLiteral("\t"), [](const TOracleValue& value, int) { return CellDisplayText(value); });
    text.chop(LineEnd.size());
    return text;
}

QString CopyAsCsvText(const TGridExportTable& table)
{
    QStringList captions;
    for (const QString& name : table.Names)
        captions << CsvField(name);
    return captions.join(u',') + LineEnd
           + Rows(table, QStringLiteral(","), [](const TOracleValue& value, int) {
                 // CSV readers take "." as the decimal point whatever the desktop's locale.
                 const QString text = value.Kind() == TOracleValue::Float ? DisplayNumberText(value.ToDouble())
                                      : value.Kind() == TOracleValue::Decimal ? value.ToString()
                                                                               : CellDisplayText(value);
                 return CsvField(text);
             });
}

QString CopyAsInsertText(const TGridExportTable& table, const QString& tableName)
{
    QStringList columns;
    for (const QString& name : table.Names)
        columns << WriteBackColumnName(name);
    const QString head = "INSERT INTO " + tableName + " (" + columns.join(", ") + ") VALUES (";
    QString text;
    for (int row = 0; row < table.RowCount; ++row) {
        QStringList values;
        for (int column = 0; column < table.Names.size(); ++column)
        {
            const TOracleValue value = table.Value(row, column);
            values << WriteBackLiteral(value, LiteralType(value, table.Types[column]));
        }
        text += head + values.join(", ") + ");" + LineEnd;
    }
    return text;
}

QString CopyAsMarkdownText(const TGridExportTable& table)
{
    QStringList captions;
    QStringList rules;
    for (int column = 0; column < table.Names.size(); ++column) {
        captions << MarkdownCell(table.Names[column]);
        rules << (RightAligned(table, column) ? QStringLiteral("---:") : QStringLiteral("---"));
    }
    QString text = "| " + captions.join(" | ") + " |" + LineEnd + "| " + rules.join(" | ") + " |" + LineEnd;
    for (int row = 0; row < table.RowCount; ++row) {
        QStringList cells;
        for (int column = 0; column < table.Names.size(); ++column)
            cells << MarkdownCell(CellDisplayText(table.Value(row, column)));
        text += "| " + cells.join(" | ") + " |" + LineEnd;
    }
    return text;
}

QString InsertTableName(const QString& typed)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    QStringList parts;
    // Dots inside a quoted part belong to the name.
    static const QRegularExpression part(QStringLiteral("\"(?:[^\"]|\"\")*\"|[^.]+"));
    for (auto match = part.globalMatch(typed.trimmed()); match.hasNext();) {
        const QString name = match.next().captured().trimmed();
        if (name.startsWith(u'"') && name.size() > 1 && name.endsWith(u'"'))
            parts << name;
        else if (plain.match(name).hasMatch())
            parts << WriteBackColumnName(name.toUpper());
        else
            parts << '"' + QString(name).replace("\"", "\"\"") + '"';
    }
    return parts.join(u'.');
}
