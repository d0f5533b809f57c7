#include "GridExport.h"

#include "execution/CellText.h"
#include "settings/AtomicFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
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

// The text formats write through a QSaveFile, which replaces the target only on commit.
class TSavedFileWriter : public TGridExportWriter
{
public:
    TSavedFileWriter(const TGridExportTable& table, const QString& path) : Table(table), File(path)
    {
        if (!File.open(QIODevice::WriteOnly))
            throw EFileError("Cannot create file " + path + ". " + File.errorString());
    }

    void Finish() override
    {
        WriteTail();
        if (!File.commit())
            throw EFileError(WriteFailureMessage(File.fileName(), File.errorString()));
    }

protected:
    virtual void WriteTail() {}
    void Write(const QString& text) { File.write(text.toUtf8()); }

    const TGridExportTable Table;
    QSaveFile File;
};

// Tab-separated text and CSV: a header line and a line per row, each field passed through Quote.
class TDelimitedWriter : public TSavedFileWriter
{
public:
    TDelimitedWriter(const TGridExportTable& table, const QString& path, QChar separator,
                     std::function<QString(const QString&)> quote)
        : TSavedFileWriter(table, path), Separator(separator), Quote(std::move(quote))
    {
        QStringList names;
        for (const QString& name : Table.Names)
            names << SpreadsheetSafe(name);
        WriteLine(names);
    }

    void WriteRow(int row) override
    {
        QStringList fields;
        // Captions and text values are made spreadsheet-safe; numbers and dates are never formulas.
        for (int column = 0; column < Table.Names.size(); ++column) {
            const TOracleValue value = Table.Value(row, column);
            const QString display = CellDisplayText(value);
            fields << (value.Kind() == TOracleValue::Text ? SpreadsheetSafe(display) : display);
        }
        WriteLine(fields);
    }

private:
    void WriteLine(const QStringList& fields)
    {
        QStringList quoted;
        for (const QString& field : fields)
            quoted << Quote(field);
        Write(quoted.join(Separator) + "\r\n");
    }

    QChar Separator;
    std::function<QString(const QString&)> Quote;
};

class TXmlWriter : public TSavedFileWriter
{
public:
    TXmlWriter(const TGridExportTable& table, const QString& path) : TSavedFileWriter(table, path), Xml(&File)
    {
        Xml.setAutoFormatting(true);
        Xml.writeStartDocument();
        Xml.writeStartElement("Grid");
        Xml.writeStartElement("Columns");
        for (qsizetype column = 0; column < Table.Names.size(); ++column) {
            CheckXmlCharacters(Table.Names[column], -1, Table.Names[column]);
            Xml.writeEmptyElement("Column");
            Xml.writeAttribute("Name", Table.Names[column]);
            Xml.writeAttribute("Type", KindName(Table.Types.value(column)));
        }
        Xml.writeEndElement();
        Xml.writeStartElement("Rows");
    }

    void WriteRow(int row) override
    {
        Xml.writeStartElement("Row");
        for (int column = 0; column < Table.Names.size(); ++column) {
            const TOracleValue value = Table.Value(row, column);
            if (value.IsNull()) {
                Xml.writeEmptyElement("Cell");
                Xml.writeAttribute("Null", "true");
            } else {
                const QString text = CellDisplayText(value);
                CheckXmlCharacters(text, row, Table.Names[column]);
                Xml.writeTextElement("Cell", text);
            }
        }
        Xml.writeEndElement();
    }

private:
    void WriteTail() override
    {
        Xml.writeEndElement();
        Xml.writeEndElement();
        Xml.writeEndDocument();
    }

    QXmlStreamWriter Xml;
};

class THtmlWriter : public TSavedFileWriter
{
public:
    THtmlWriter(const TGridExportTable& table, const QString& path) : TSavedFileWriter(table, path)
    {
        QString html = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>"
                       + QFileInfo(path).completeBaseName().toHtmlEscaped()
                       + "</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n<thead>\r\n<tr>";
        for (const QString& name : Table.Names)
            html += "<th>" + name.toHtmlEscaped() + "</th>";
        html += "</tr>\r\n</thead>\r\n<tbody>\r\n";
        Write(html);
    }

    void WriteRow(int row) override
    {
        QString html = "<tr>";
        for (int column = 0; column < Table.Names.size(); ++column) {
            const TColumnType type = Table.Types.value(column);
            html += type == TColumnType::Double ? "<td align=\"right\">" : "<td>";
            html += CellDisplayText(Table.Value(row, column)).toHtmlEscaped() + "</td>";
        }
        Write(html + "</tr>\r\n");
    }

private:
    void WriteTail() override { Write("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n"); }
};

// Tabs and line breaks inside a value would split its row, so they read as blanks.
QString FlatTextField(const QString& field)
{
    QString flat = field;
    for (QChar& c : flat)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return flat;
}

}

QString CsvField(const QString& field)
{
    if (!field.contains(',') && !field.contains('"') && !field.contains('\r') && !field.contains('\n'))
        return field;
    return '"' + QString(field).replace("\"", "\"\"") + '"';
}

std::unique_ptr<TGridExportWriter> StartGridExport(const TGridExportTable& table, TGridExportKind kind,
                                                   const QString& path)
{
    switch (kind) {
    case TGridExportKind::Excel:
        return StartGridWorkbook(table, path);
    case TGridExportKind::Xml:
        return std::make_unique<TXmlWriter>(table, path);
    case TGridExportKind::Html:
        return std::make_unique<THtmlWriter>(table, path);
    case TGridExportKind::Text:
        return std::make_unique<TDelimitedWriter>(table, path, '\t', FlatTextField);
    case TGridExportKind::Csv:
        break;
    }
    return std::make_unique<TDelimitedWriter>(table, path, ',', CsvField);
}
