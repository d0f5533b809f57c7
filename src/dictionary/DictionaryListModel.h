// The pop-up's rows: a filtered view of one session's dictionary lists, kept as the indexes of
// the matching entries, so that a new filter costs one pass over the lists and no row widgets.
#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class TDictionaryLists;

class TDictionaryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows the entries rows of lists (indexes into them, in display order).
    void SetRows(std::shared_ptr<const TDictionaryLists> lists, std::vector<int> rows);
    void Clear();
    QString NameAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Shared with the session's owner: a load that replaces the owner's lists leaves these intact.
    std::shared_ptr<const TDictionaryLists> Lists;
    std::vector<int> Rows;
};
