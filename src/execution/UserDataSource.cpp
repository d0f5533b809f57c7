#include "UserDataSource.h"

#include "execution/CellText.h"

#include <QDateTime>
#include <QLocale>

#include <set>

TCellConversionError::TCellConversionError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

// A typed number, with the locale's or a "." decimal point: exact to every digit it has (see
// TOracleValue::FromNumberText), or, in exponent form, a double.
TOracleValue TextToNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QLocale locale = QLocale::system();
    QString plain = trimmed;
    plain.remove(locale.groupSeparator()).replace(locale.decimalPoint(), ".");
    TOracleValue value = TOracleValue::FromNumberText(plain);
    if (value.IsNull())
        value = TOracleValue::FromNumberText(trimmed);
    // A whole number a double holds exactly is kept as the column's float, as any other.
    if (value.Kind() == TOracleValue::Integer && PlainNumberText(value.ToDouble()) == value.ToString())
        return TOracleValue(value.ToDouble());
    if (!value.IsNull())
        return value;
    bool ok = false;
    double real = locale.toDouble(trimmed, &ok);
    if (!ok)
        real = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        throw TCellConversionError("\"" + text + "\" is not a valid number");
    return TOracleValue(real);
}

QDateTime TextToDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QLocale locale = QLocale::system();
    for (const QString& format : {CellDateTimeFormat(), locale.dateTimeFormat(QLocale::ShortFormat),
                                  locale.dateFormat(QLocale::ShortFormat)}) {
        const QDateTime value = locale.toDateTime(trimmed, format);
        if (value.isValid())
            return value;
    }
    for (Qt::DateFormat format : {Qt::ISODate, Qt::ISODateWithMs}) {
        const QDateTime value = QDateTime::fromString(trimmed, format);
        if (value.isValid())
            return value;
    }
    throw TCellConversionError("\"" + text + "\" is not a valid date");
}

}

TOracleValue ConvertToColumnType(const TOracleValue& value, TColumnType type)
{
    const TOracleValue::TKind kind = value.Kind();
    if (kind == TOracleValue::Null)
        return value;
    switch (type) {
    case TColumnType::Double:
        if (kind == TOracleValue::Float || kind == TOracleValue::Decimal)
            return value;
        if (kind == TOracleValue::Integer || kind == TOracleValue::Text)
            return TextToNumber(value.ToString());
        throw TCellConversionError("\"" + value.ToString() + "\" is not a valid number");
    case TColumnType::Date:
        if (kind == TOracleValue::DateTime)
            return value;
        if (kind == TOracleValue::Text)
            return TOracleValue(TextToDateTime(value.ToString()));
        throw TCellConversionError("\"" + value.ToString() + "\" is not a valid date");
    case TColumnType::String:
        return kind == TOracleValue::Text ? value : TOracleValue(value.ToString());
    case TColumnType::Unset:
        break;
    }
    return value;
}

TOracleValue CellValueFromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return TOracleValue();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return TOracleValue(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return TOracleValue(value.toLongLong());
    case QMetaType::QDateTime:
        return TOracleValue(value.toDateTime());
    case QMetaType::QDate:
        return TOracleValue(value.toDate().startOfDay());
    case QMetaType::QByteArray:
        return TOracleValue(value.toByteArray());
    default:
        // A cleared cell holds no value; Oracle reads an empty text as Null too.
        if (value.toString().isEmpty())
            return TOracleValue();
        return TOracleValue(value.toString());
    }
}

QVariant VariantFromCellValue(const TOracleValue& value)
{
    switch (value.Kind()) {
    case TOracleValue::Null: return QVariant();
    case TOracleValue::Float: return value.ToDouble();
    case TOracleValue::Integer: return value.ToInt64();
    case TOracleValue::DateTime: return value.ToDateTime();
    case TOracleValue::Text: return value.ToString();
    case TOracleValue::Binary: return value.ToBytes();
    case TOracleValue::Decimal: return value.ToString();
    }
    return QVariant();
}

TUserDataSource::TUserDataSource(TGridList* rowStore, QObject* parent)
    : QAbstractTableModel(parent), RowStore(rowStore)
{
}

void TUserDataSource::AddColumn(const QString& name, TColumnType type)
{
    Q_ASSERT(Columns < ResultRow::MaxCells);
    beginInsertColumns({}, Columns, Columns);
    ColumnNames[Columns] = name;
    ColumnTypes[Columns] = type;
    ++Columns;
    endInsertColumns();
}

bool TUserDataSource::IsCellChanged(int row, int column) const
{
    for (qsizetype i = 0; i + 1 < ChangedCells.size(); i += 2)
        if (ChangedCells[i] == row && ChangedCells[i + 1] == column)
            return true;
    return false;
}

void TUserDataSource::AddChangedCell(int row, int column)
{
    if (!IsCellChanged(row, column))
        ChangedCells << row << column;
}

void TUserDataSource::ShiftChangedRows(int fromRow, int delta)
{
    for (qsizetype i = 0; i < ChangedCells.size(); i += 2)
        if (ChangedCells[i] >= fromRow)
            ChangedCells[i] += delta;
}

TOracleValue TUserDataSource::GetCellValue(int row, int column) const
{
    return RowStore->Rows[size_t(row)].Value(column).Value();
}

TOracleValue TUserDataSource::GetCompareValue(int row, int column) const
{
    return GetCellValue(row, column);
}

void TUserDataSource::AppendFetchedRows(std::vector<ResultRow>& rows)
{
    if (rows.empty())
        return;
    std::vector<ResultRow>& store = RowStore->Rows;
    const int first = int(store.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    store.insert(store.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
    rows.clear();
}

void TUserDataSource::SetCellValue(int row, int column, const TOracleValue& value)
{
    ResultRow& target = RowStore->Rows[size_t(row)];
    if (!IsCellChanged(row, column)) {
        ChangedCells << row << column;
        target.SaveValue(column);
    }
    target.SetValue(column, ConvertToColumnType(value, ColumnTypes[size_t(column)]));
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

int TUserDataSource::AppendRow()
{
    beginInsertRows({}, 0, 0);
    ShiftChangedRows(0, 1);
    AddChangedCell(0, 0);
    RowStore->Rows.emplace(RowStore->Rows.begin());
    endInsertRows();
    return 0;
}

int TUserDataSource::InsertRow(int row)
{
    beginInsertRows({}, row, row);
    ShiftChangedRows(row, 1);
    AddChangedCell(row, 0);
    RowStore->Rows.emplace(RowStore->Rows.begin() + row);
    endInsertRows();
    return row;
}

void TUserDataSource::DeleteRow(int row)
{
    removeRows(row, 1);
}

TCellValue TUserDataSource::RowIdCell(int row) const
{
    return RowStore->Rows[size_t(row)].Value(Columns);
}

void TUserDataSource::RejectChanges()
{
    std::set<int> newRows;
    while (!ChangedCells.isEmpty()) {
        const int row = ChangedCells[0];
        const int column = ChangedCells[1];
        ResultRow& target = RowStore->Rows[size_t(row)];
        target.SetValue(column, target.SavedValue(column));
        if (RowIdCell(row).Value().IsNull())
            newRows.insert(row);
        ChangedCells.remove(0, 2);
    }
    for (auto row = newRows.rbegin(); row != newRows.rend(); ++row)
        DeleteRow(*row);
    if (rowCount() > 0 && Columns > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, Columns - 1));
}

int TUserDataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(RowStore->Rows.size());
}

int TUserDataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant TUserDataSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return CellDisplayText(GetCellValue(index.row(), index.column()));
    case Qt::EditRole:
        return VariantFromCellValue(GetCellValue(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        if (ColumnTypes[size_t(index.column())] == TColumnType::Double)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool TUserDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    try {
        SetCellValue(index.row(), index.column(), CellValueFromVariant(value));
        return true;
    } catch (const TCellConversionError& error) {
        emit CellValueRefused(error.Message());
        return false;
    }
}

QVariant TUserDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ColumnNames[size_t(section)];
}

Qt::ItemFlags TUserDataSource::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (Editable && index.isValid() && ColumnNames[size_t(index.column())] != "ROWID")
        result |= Qt::ItemIsEditable;
    return result;
}

bool TUserDataSource::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row > rowCount())
        return false;
    for (int i = 0; i < count; ++i)
        InsertRow(row);
    return true;
}

bool TUserDataSource::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    const int end = row + count;
    beginRemoveRows({}, row, end - 1);
    QList<int> kept;
    for (qsizetype i = 0; i < ChangedCells.size(); i += 2) {
        const int changedRow = ChangedCells[i];
        if (changedRow < row || changedRow >= end)
            kept << (changedRow >= end ? changedRow - count : changedRow) << ChangedCells[i + 1];
    }
    ChangedCells = kept;
    RowStore->Rows.erase(RowStore->Rows.begin() + row, RowStore->Rows.begin() + end);
    endRemoveRows();
    return true;
}
