// The clipboard forms of a grid's selected cells beyond the plain Copy: text with a caption
// line, CSV, INSERT statements and a Markdown table. Lines end with CR LF like the plain Copy's.
#pragma once

#include "execution/GridExport.h"

#include <QString>

// Tab-separated captions, then the rows; no line break after the last row (as Copy).
QString CopyWithHeadersText(const TGridExportTable& table);
// RFC 4180: the caption record, then one record per row, each ending with CR LF.
QString CopyAsCsvText(const TGridExportTable& table);
// One "INSERT INTO table (columns) VALUES (literals);" per row: column names spelled as the
// write-back spells them, values as literals of their column's kind (numbers and dates as such
// whatever their column).
QString CopyAsInsertText(const TGridExportTable& table, const QString& tableName);
// A Markdown table: caption row, a rule (number columns aligned right), one row per grid row.
QString CopyAsMarkdownText(const TGridExportTable& table);

// A table name typed by the user, as an INSERT must spell it: each dot-separated part that is a
// plain name in upper case, a part already in double quotes as it is, any other part quoted.
// Empty when nothing was typed.
QString InsertTableName(const QString& typed);
