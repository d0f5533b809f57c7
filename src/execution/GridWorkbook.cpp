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

// Closes the workbook if it is left before Finish closed it.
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

// The workbook is written in libxlsxwriter's constant-memory mode (each row goes to a temporary
// file as it is written, in order) to a file beside the target, which it replaces once closed.
class TWorkbookWriter : public TGridExportWriter
{
public:
    TWorkbookWriter(const TGridExportTable& table, const QString& path)
        : Table(table), Path(path), Temporary(QFileInfo(path).absoluteDir().filePath("XXXXXX.xlsx.tmp"))
    {
        // A worksheet holds 1,048,576 rows, one of them the header.
        constexpr int MaxRows = 1048575;
        if (table.RowCount > MaxRows)
            throw EFileError(QString("Cannot write file %1. A worksheet holds at most %2 rows; the grid has %3.")
                                 .arg(path)
                                 .arg(MaxRows)
                                 .arg(table.RowCount));
        if (!Temporary.open())
            throw EFileError("Cannot create file " + path + ". " + Temporary.errorString());
        Temporary.close();
        TemporaryName = QFile::encodeName(Temporary.fileName());
        lxw_workbook_options options {};
        options.constant_memory = LXW_TRUE;
        Workbook.Book = workbook_new_opt(TemporaryName.constData(), &options);
        if (!Workbook.Book)
            throw EFileError("Cannot create file " + path + ".");
        Sheet = workbook_add_worksheet(Workbook.Book, nullptr);
        lxw_format* bold = workbook_add_format(Workbook.Book);
        format_set_bold(bold);
        DateFormat = workbook_add_format(Workbook.Book);
        format_set_num_format(DateFormat, "yyyy-mm-dd");
        DateTimeFormat = workbook_add_format(Workbook.Book);
        format_set_num_format(DateTimeFormat, "yyyy-mm-dd hh:mm:ss");
        for (qsizetype column = 0; column < Table.Names.size(); ++column)
            Check(worksheet_write_string(Sheet, 0, lxw_col_t(column), Table.Names[column].toUtf8().constData(), bold),
                  Path);
    }

    void WriteRow(int row) override
    {
        const lxw_row_t sheetRow = lxw_row_t(row + 1);
        for (int column = 0; column < Table.Names.size(); ++column) {
            const TOracleValue value = Table.Value(row, column);
            const lxw_col_t sheetColumn = lxw_col_t(column);
            switch (value.Kind()) {
            case TOracleValue::Null:
                break;
            case TOracleValue::Float:
                Check(worksheet_write_number(Sheet, sheetRow, sheetColumn, value.ToDouble(), nullptr), Path);
                break;
            case TOracleValue::Integer:
            case TOracleValue::Decimal:
                // A workbook's numbers are doubles: one with more digits than a double holds
                // exactly is written as its text, so that no digit is lost.
                if (PlainNumberText(value.ToDouble()) == value.ToString())
                    Check(worksheet_write_number(Sheet, sheetRow, sheetColumn, value.ToDouble(), nullptr), Path);
                else
                    Check(worksheet_write_string(Sheet, sheetRow, sheetColumn, value.ToString().toUtf8().constData(), nullptr),
                          Path);
                break;
            case TOracleValue::DateTime: {
                const QDate date = value.DatePart();
                // A workbook counts days from 1900; earlier dates stay text.
                if (date.year() < 1900) {
                    Check(worksheet_write_string(Sheet, sheetRow, sheetColumn, CellDisplayText(value).toUtf8().constData(),
                                                 nullptr),
                          Path);
                    break;
                }
                const QTime time = value.TimePart();
                lxw_datetime cell {date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                   time.second() + time.msec() / 1000.0};
                Check(worksheet_write_datetime(Sheet, sheetRow, sheetColumn, &cell,
                                               time == QTime(0, 0) ? DateFormat : DateTimeFormat),
                      Path);
                break;
            }
            default:
                Check(worksheet_write_string(Sheet, sheetRow, sheetColumn, value.ToString().toUtf8().constData(), nullptr),
                      Path);
                break;
            }
        }
    }

    void Finish() override
    {
        lxw_workbook* book = Workbook.Book;
        Workbook.Book = nullptr;
        Check(workbook_close(book), Path);
        QFile::setPermissions(Temporary.fileName(), SavedFilePermissions(Path));
        if (std::rename(TemporaryName.constData(), QFile::encodeName(Path).constData()) != 0)
            throw EFileError("Cannot write file " + Path + ".");
    }

private:
    const TGridExportTable Table;
    const QString Path;
    QTemporaryFile Temporary; // removed with the writer unless renamed into place
    QByteArray TemporaryName;
    TWorkbook Workbook; // closed before the temporary file goes

    lxw_worksheet* Sheet = nullptr;
    lxw_format* DateFormat = nullptr;
    lxw_format* DateTimeFormat = nullptr;
};

}

std::unique_ptr<TGridExportWriter> StartGridWorkbook(const TGridExportTable& table, const QString& path)
{
    return std::make_unique<TWorkbookWriter>(table, path);
}
