// Saving a result grid to a file: an Excel workbook (.xlsx), XML, HTML, tab-separated text or
// CSV. Each export writes the header row and every row in the grid's order, and replaces the
// file only once it is complete. Failures throw EFileError.
#pragma once

#include "execution/UserDataSource.h"

#include <QString>
#include <QStringList>

#include <functional>

enum class TGridExportKind { Excel, Xml, Html, Text, Csv };

// What an export reads: column captions and kinds, and the value of a cell by row and column.
struct TGridExportTable
{
    QStringList Names;
    QList<TColumnType> Types;
    int RowCount = 0;
    std::function<TOracleValue(int row, int column)> Value;
};

// The save dialog's filter, in the order of TGridExportKind.
QString GridExportFilter();
// The kind a file name asks for by its extension; plain text for an unknown one.
TGridExportKind GridExportKindOf(const QString& path);
// The kind of a filter of GridExportFilter, as the save dialog reports the chosen one; by the
// path's extension when the filter is none of them.
TGridExportKind GridExportKindOf(const QString& filter, const QString& path);
// The path with the kind's extension: added when it has none, put in place of another export
// kind's extension ("Grid1.xlsx" saved as text is "Grid1.txt"); any other extension is kept.
QString WithExportSuffix(const QString& path, TGridExportKind kind);

void ExportGrid(const TGridExportTable& table, TGridExportKind kind, const QString& path);

// The single formats, for the exporters and their tests.
QByteArray GridAsXml(const TGridExportTable& table);
QByteArray GridAsHtml(const TGridExportTable& table, const QString& title);
QByteArray GridAsText(const TGridExportTable& table);
QByteArray GridAsCsv(const TGridExportTable& table);
void WriteGridWorkbook(const TGridExportTable& table, const QString& path);
