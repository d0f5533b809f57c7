// Saving a result grid to a file: an Excel workbook (.xlsx), XML, HTML, tab-separated text or
// CSV. Each export writes the header row and every row in the grid's order, streaming row by
// row (so a million rows cost no more memory than a few), and replaces the file only once it
// is complete. Failures throw EFileError.
#pragma once

#include "execution/UserDataSource.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum class TGridExportKind { Excel, Xml, Html, Text, Csv };

// What an export reads: column captions and kinds, and the value of a cell by row and column.
struct TGridExportTable
{
    QStringList Names;
    QList<TColumnType> Types;
    int RowCount = 0;
    std::function<TOracleValue(int row, int column)> Value;
};

// A value as one CSV field: quoted, its quotes doubled, when it holds a comma, a quote or a
// line break.
QString CsvField(const QString& field);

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

// An export under way: the head is written when it starts, then the rows one at a time in the
// table's order. Destroying a writer before Finish leaves the target file as it was.
class TGridExportWriter
{
public:
    virtual ~TGridExportWriter() = default;
    virtual void WriteRow(int row) = 0;
    // Writes the end and puts the file in place.
    virtual void Finish() = 0;
};

std::unique_ptr<TGridExportWriter> StartGridExport(const TGridExportTable& table, TGridExportKind kind,
                                                   const QString& path);
// The Excel kind (execution/GridWorkbook).
std::unique_ptr<TGridExportWriter> StartGridWorkbook(const TGridExportTable& table, const QString& path);
