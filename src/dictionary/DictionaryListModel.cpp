#include "DictionaryListModel.h"

#include "dictionary/DictionaryLists.h"

void TDictionaryListModel::SetRows(std::shared_ptr<const TDictionaryLists> lists, std::vector<int> rows)
{
    beginResetModel();
    Lists = std::move(lists);
    Rows = std::move(rows);
    endResetModel();
}

void TDictionaryListModel::Clear()
{
    SetRows(nullptr, {});
}

QString TDictionaryListModel::NameAt(int row) const
{
    if (!Lists || row < 0 || row >= int(Rows.size()))
        return QString();
    return Lists->Name(Rows[size_t(row)]).toString();
}

int TDictionaryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Rows.size());
}

int TDictionaryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TDictionaryListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !Lists)
        return QVariant();
    const int entry = Rows[size_t(index.row())];
    return index.column() == 0 ? Lists->Name(entry).toString() : Lists->Type(entry);
}

QVariant TDictionaryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    return section == 0 ? QStringLiteral("Object name") : QStringLiteral("Object type");
}

// Captions are not edited in place.
Qt::ItemFlags TDictionaryListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
