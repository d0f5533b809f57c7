// The Excel export: a real .xlsx workbook written by libxlsxwriter. Numbers become number
// cells (those longer than a double holds, text cells) and dates date cells, under a bold
// header row.
#include "execution/GridExport.h"

#include "execution/CellText.h"
#include "settings/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

#include <sys/stat.h>

namespace {

// Closes the workbook if an error leaves before it was closed.
struct TWorkbook
{
    lxw_workbook* Book = nullptr;
    ~TWorkbook()
    {
        if (Book)
            workbook_close(Book);
    }
};

void Check(lxw_error error, const QString& path)
{
    if (error != LXW_NO_ERROR)
        throw EFileError(WriteFailureMessage(path, QString::fromUtf8(lxw_strerror(error))));
}

// The permissions the saved workbook gets: those of the file it replaces, or those of any new
// file the user saves (the temporary file beside it is private to the user).
QFileDevice::Permissions SavedFilePermissions(const QString& path)
{
    if (QFileInfo::exists(path))
        return QFile::permissions(path);
    const mode_t mask = umask(0);
    umask(mask);
    QFileDevice::Permissions permissions;
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser}, {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}};
    for (const auto& [bit, permission] : bits)
        if (!(mask & bit))
            permissions |= permission;
    return permissions;
}

}

void WriteGridWorkbook(const TGridExportTable& table, const QString& path)
{
    // A worksheet holds 1,048,576 rows, one of them the header.
    constexpr int MaxRows = 1048575;
    if (table.RowCount > MaxRows)
        throw EFileError(QString("Cannot write file %1. A worksheet holds at most %2 rows; the grid has %3.")
                             .arg(path)
                             .arg(MaxRows)
                             .arg(table.RowCount));

    // The workbook is written beside the target and moved over it once complete.
    QTemporaryFile temporary(QFileInfo(path).absoluteDir().filePath("XXXXXX.xlsx.tmp"));
    if (!temporary.open())
        throw EFileError("Cannot create file " + path + ". " + temporary.errorString());
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());

    TWorkbook workbook;
    workbook.Book = workbook_new(temporaryName.constData());
    if (!workbook.Book)
        throw EFileError("Cannot create file " + path + ".");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.Book, nullptr);
    lxw_format* bold = workbook_add_format(workbook.Book);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(workbook.Book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* dateTimeFormat = workbook_add_format(workbook.Book);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");

    for (qsizetype column = 0; column < table.Names.size(); ++column)
        Check(worksheet_write_string(sheet, 0, lxw_col_t(column), table.Names[column].toUtf8().constData(), bold), path);
    for (int row = 0; row < table.RowCount; ++row) {
        const lxw_row_t sheetRow = lxw_row_t(row + 1);
        for (int column = 0; column < table.Names.size(); ++column) {
            const TOracleValue value = table.Value(row, column);
            const lxw_col_t sheetColumn = lxw_col_t(column);
            switch (value.Kind()) {
            case TOracleValue::Null:
                break;
            case TOracleValue::Float:
                Check(worksheet_write_number(sheet, sheetRow, sheetColumn, value.ToDouble(), nullptr), path);
                break;
            case TOracleValue::Integer:
            case TOracleValue::Decimal:
                // A workbook's numbers are doubles: one with more digits than a double holds
                // exactly is written as its text, so that no digit is lost.
                if (PlainNumberText(value.ToDouble()) == value.ToString())
                    Check(worksheet_write_number(sheet, sheetRow, sheetColumn, value.ToDouble(), nullptr), path);
                else
                    Check(worksheet_write_string(sheet, sheetRow, sheetColumn, value.ToString().toUtf8().constData(), nullptr),
                          path);
                break;
            case TOracleValue::DateTime: {
                const QDate date = value.DatePart();
                // A workbook counts days from 1900; earlier dates stay text.
                if (date.year() < 1900) {
                    Check(worksheet_write_string(sheet, sheetRow, sheetColumn, CellDisplayText(value).toUtf8().constData(),
                                                 nullptr),
                          path);
                    break;
                }
                const QTime time = value.TimePart();
                lxw_datetime cell {date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                   time.second() + time.msec() / 1000.0};
                Check(worksheet_write_datetime(sheet, sheetRow, sheetColumn, &cell,
                                               time == QTime(0, 0) ? dateFormat : dateTimeFormat),
                      path);
                break;
            }
            default:
                Check(worksheet_write_string(sheet, sheetRow, sheetColumn, value.ToString().toUtf8().constData(), nullptr),
                      path);
                break;
            }
        }
    }
    lxw_workbook* book = workbook.Book;
    workbook.Book = nullptr;
    Check(workbook_close(book), path);
    QFile::setPermissions(temporary.fileName(), SavedFilePermissions(path));
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0)
        throw EFileError("Cannot write file " + path + ".");
}
