#include "GridExport.h"

#include "execution/CellText.h"
#include "settings/AtomicFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>

QString GridExportFilter()
{
    return "Microsoft Office Excel Workbook (*.xlsx);;XML Data (*.xml);;HTML File (*.html);;Text File (*.txt);;"
           "CSV File (*.csv)";
}

TGridExportKind GridExportKindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "xlsx")
        return TGridExportKind::Excel;
    if (suffix == "xml")
        return TGridExportKind::Xml;
    if (suffix == "html" || suffix == "htm")
        return TGridExportKind::Html;
    if (suffix == "csv")
        return TGridExportKind::Csv;
    return TGridExportKind::Text;
}

namespace {

const char* const ExportSuffixes[] = {"xlsx", "xml", "html", "txt", "csv"}; // in the order of TGridExportKind

}

TGridExportKind GridExportKindOf(const QString& filter, const QString& path)
{
    const QStringList filters = GridExportFilter().split(";;");
    const qsizetype chosen = filters.indexOf(filter);
    return chosen >= 0 ? TGridExportKind(chosen) : GridExportKindOf(path);
}

QString WithExportSuffix(const QString& path, TGridExportKind kind)
{
    const QString wanted = ExportSuffixes[int(kind)];
    const QFileInfo file(path);
    const QString suffix = file.suffix().toLower();
    if (suffix == wanted || (kind == TGridExportKind::Html && suffix == "htm"))
        return path;
    const bool exportSuffix = std::find(std::begin(ExportSuffixes), std::end(ExportSuffixes), suffix) != std::end(ExportSuffixes)
                              || suffix == "htm";
    if (!suffix.isEmpty() && !exportSuffix)
        return path;
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return base + u'.' + wanted;
}

namespace {

QString KindName(TColumnType type)
{
    switch (type) {
    case TColumnType::Double: return "number";
    case TColumnType::Date: return "date";
    default: return "string";
    }
}

// A text a spreadsheet would read as a formula (its first character = + - @, tab or CR) with an
// apostrophe in front, which spreadsheets take as "this is text" and do not show.
QString SpreadsheetSafe(const QString& text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && formulaStarts.contains(text[0]) ? u'\'' + text : text;
}

// Joins the display texts of a header row and every row, each field passed through quote. The
// captions and text values are made spreadsheet-safe; numbers and dates are never formulas.
QByteArray DelimitedRows(const TGridExportTable& table, QChar separator, const std::function<QString(const QString&)>& quote)
{
    QString text;
    auto addLine = [&](const QStringList& fields) {
        QStringList quoted;
        for (const QString& field : fields)
            quoted << quote(field);
        text += quoted.join(separator) + "\r\n";
    };
    QStringList names;
    for (const QString& name : table.Names)
        names << SpreadsheetSafe(name);
    addLine(names);
    for (int row = 0; row < table.RowCount; ++row) {
        QStringList fields;
        for (int column = 0; column < table.Names.size(); ++column) {
            const TOracleValue value = table.Value(row, column);
            const QString display = CellDisplayText(value);
            fields << (value.Kind() == TOracleValue::Text ? SpreadsheetSafe(display) : display);
        }
        addLine(fields);
    }
    return text.toUtf8();
}

// XML 1.0 cannot hold the control characters other than tab, line feed and carriage return, not
// even as references; a value holding one is refused rather than changed.
void CheckXmlCharacters(const QString& text, int row, const QString& column)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F\\x{FFFE}\\x{FFFF}]"));
    const QRegularExpressionMatch match = forbidden.match(text);
    if (!match.hasMatch())
        return;
    const QString where = row < 0 ? QString("The caption of column %1").arg(column)
                                  : QString("Row %1 of column %2").arg(row + 1).arg(column);
    throw EFileError(QString("%1 holds the control character U+%2, which an XML file cannot hold. "
                             "Save the grid as another type.")
                         .arg(where)
                         .arg(QString("%1").arg(match.captured().at(0).unicode(), 4, 16, QLatin1Char('0')).toUpper()));
}

}

QByteArray GridAsXml(const TGridExportTable& table)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("Grid");
    xml.writeStartElement("Columns");
    for (qsizetype column = 0; column < table.Names.size(); ++column) {
        CheckXmlCharacters(table.Names[column], -1, table.Names[column]);
        xml.writeEmptyElement("Column");
        xml.writeAttribute("Name", table.Names[column]);
        xml.writeAttribute("Type", KindName(table.Types.value(column)));
    }
    xml.writeEndElement();
    xml.writeStartElement("Rows");
    for (int row = 0; row < table.RowCount; ++row) {
        xml.writeStartElement("Row");
        for (int column = 0; column < table.Names.size(); ++column) {
            const TOracleValue value = table.Value(row, column);
            if (value.IsNull()) {
                xml.writeEmptyElement("Cell");
                xml.writeAttribute("Null", "true");
            } else {
                const QString text = CellDisplayText(value);
                CheckXmlCharacters(text, row, table.Names[column]);
                xml.writeTextElement("Cell", text);
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray GridAsHtml(const TGridExportTable& table, const QString& title)
{
    QString html = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" + title.toHtmlEscaped()
                   + "</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n<thead>\r\n<tr>";
    for (const QString& name : table.Names)
        html += "<th>" + name.toHtmlEscaped() + "</th>";
    html += "</tr>\r\n</thead>\r\n<tbody>\r\n";
    for (int row = 0; row < table.RowCount; ++row) {
        html += "<tr>";
        for (int column = 0; column < table.Names.size(); ++column) {
            const TColumnType type = table.Types.value(column);
            html += type == TColumnType::Double ? "<td align=\"right\">" : "<td>";
            html += CellDisplayText(table.Value(row, column)).toHtmlEscaped() + "</td>";
        }
        html += "</tr>\r\n";
    }
    html += "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
    return html.toUtf8();
}

QByteArray GridAsText(const TGridExportTable& table)
{
    // Tabs and line breaks inside a value would split its row, so they read as blanks.
    return DelimitedRows(table, '\t', [](const QString& field) {
        QString flat = field;
        for (QChar& c : flat)
            if (c == '\t' || c == '\r' || c == '\n')
                c = ' ';
        return flat;
    });
}

QByteArray GridAsCsv(const TGridExportTable& table)
{
    return DelimitedRows(table, ',', [](const QString& field) {
        if (!field.contains(',') && !field.contains('"') && !field.contains('\r') && !field.contains('\n'))
            return field;
        return '"' + QString(field).replace("\"", "\"\"") + '"';
    });
}

void ExportGrid(const TGridExportTable& table, TGridExportKind kind, const QString& path)
{
    switch (kind) {
    case TGridExportKind::Excel:
        WriteGridWorkbook(table, path);
        return;
    case TGridExportKind::Xml:
        WriteFileAtomically(path, GridAsXml(table));
        return;
    case TGridExportKind::Html:
        WriteFileAtomically(path, GridAsHtml(table, QFileInfo(path).completeBaseName()));
        return;
    case TGridExportKind::Text:
        WriteFileAtomically(path, GridAsText(table));
        return;
    case TGridExportKind::Csv:
        WriteFileAtomically(path, GridAsCsv(table));
        return;
    }
}
