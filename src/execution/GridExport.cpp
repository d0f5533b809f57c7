#include "GridExport.h"

#include "execution/CellText.h"
#include "settings/AtomicFile.h"

#include <QFileInfo>
#include <QXmlStreamWriter>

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

QString KindName(TColumnType type)
{
    switch (type) {
    case TColumnType::Double: return "number";
    case TColumnType::Date: return "date";
    default: return "string";
    }
}

// Joins the display texts of a header row and every row, each field passed through quote.
QByteArray DelimitedRows(const TGridExportTable& table, QChar separator, const std::function<QString(const QString&)>& quote)
{
    QString text;
    auto addLine = [&](const QStringList& fields) {
        QStringList quoted;
        for (const QString& field : fields)
            quoted << quote(field);
        text += quoted.join(separator) + "\r\n";
    };
    addLine(table.Names);
    for (int row = 0; row < table.RowCount; ++row) {
        QStringList fields;
        for (int column = 0; column < table.Names.size(); ++column)
            fields << CellDisplayText(table.Value(row, column));
        addLine(fields);
    }
    return text.toUtf8();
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
                xml.writeTextElement("Cell", CellDisplayText(value));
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
