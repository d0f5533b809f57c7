// The result grid's model over a TGridList: cell values, column captions and value types of
// the current result, and the cells edited since the last Accept or Reject together with the
// values they had before their first edit (the write-back and Reject work from that list).
#pragma once

#include "execution/GridList.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <array>
#include <stdexcept>
#include <vector>

// The value kind a grid column holds; cells posted into it are converted to that kind.
enum class TColumnType { Unset, Double, Date, String };

// A posted value that does not convert to its column's kind.
class TCellConversionError : public std::runtime_error
{
public:
    explicit TCellConversionError(const QString& message);
    QString Message() const { return QString::fromUtf8(what()); }
};

class TUserDataSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TUserDataSource(TGridList* rowStore, QObject* parent = nullptr);

    TGridList* RowStore;
    std::array<TColumnType, ResultRow::MaxCells> ColumnTypes {};
    std::array<QString, ResultRow::MaxCells> ColumnNames;
    QList<int> ChangedCells; // row, column pairs, each at most once

    // Defines the next grid column of the current result (the caption is the field name).
    void AddColumn(const QString& name, TColumnType type);
    int ColumnCount() const { return Columns; }
    // Whether the grid lets the user edit cells (a Run For Update result).
    void SetEditable(bool editable) { Editable = editable; }

    bool IsCellChanged(int row, int column) const;
    // The stored value of a cell; an unassigned cell reads as Null.
    TOracleValue GetCellValue(int row, int column) const;
    // The value the grid sorts a cell by: the stored value itself (see CompareCellValues).
    TOracleValue GetCompareValue(int row, int column) const;
    // Moves fetched rows to the end of the store, telling the views (UI thread).
    void AppendFetchedRows(std::vector<ResultRow>& rows);
    // Stores an edited value, converted to the column's kind; throws TCellConversionError.
    void SetCellValue(int row, int column, const TOracleValue& value);
    // New rows with every cell unassigned: AppendRow puts one on top, InsertRow at row.
    int AppendRow();
    int InsertRow(int row);
    void DeleteRow(int row);
    // The ROWID a Run For Update row keeps after its last column; Null or unassigned for a row
    // not yet written to the database.
    TCellValue RowIdCell(int row) const;
    // Throws away every pending edit: edited cells get back the values they had before their
    // first edit, and rows inserted since are removed.
    void RejectChanges();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

signals:
    // An edit the grid posted was refused; the grid shows the message.
    void CellValueRefused(const QString& message);

private:
    void AddChangedCell(int row, int column);
    void ShiftChangedRows(int fromRow, int delta);

    int Columns = 0;
    bool Editable = false;
};

// A value converted to a column's kind, as SetCellValue stores it.
TOracleValue ConvertToColumnType(const TOracleValue& value, TColumnType type);
// A Qt value (what an editor posts) as a cell value; an invalid or null QVariant is Null.
TOracleValue CellValueFromVariant(const QVariant& value);
QVariant VariantFromCellValue(const TOracleValue& value);
