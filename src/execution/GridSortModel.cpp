#include "GridSortModel.h"

#include "execution/CellText.h"
#include "execution/UserDataSource.h"

TGridSortModel::TGridSortModel(TUserDataSource* source, QObject* parent)
    : QSortFilterProxyModel(parent), Source(source)
{
    // An edited value does not move its row away from under the user.
    setDynamicSortFilter(false);
    setSourceModel(source);
}

bool TGridSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return CompareCellValues(Source->GetCompareValue(left.row(), left.column()),
                             Source->GetCompareValue(right.row(), right.column()))
           < 0;
}
