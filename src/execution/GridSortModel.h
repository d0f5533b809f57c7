// The order the result grid shows its rows in: the store's order until a column header is
// clicked, then that column's stored values (CompareCellValues). Rows are only reordered in the
// view, so each row keeps its ROWID and its pending edits.
#pragma once

#include <QSortFilterProxyModel>

class TUserDataSource;

class TGridSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TGridSortModel(TUserDataSource* source, QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TUserDataSource* Source;
};
