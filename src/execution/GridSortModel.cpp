#include "GridSortModel.h"

#include "execution/SortKey.h"
#include "execution/SteppedSort.h"
#include "execution/UserDataSource.h"

#include <QElapsedTimer>

#include <numeric>
#include <optional>

namespace {

// How long one step of a sort may hold the UI thread.
constexpr int SliceMilliseconds = 25;
// Rows whose keys are read per step.
constexpr int KeysPerStep = 65536;
// The share of a sort's time spent reading keys, for the progress shown.
constexpr double KeyShare = 0.15;

struct TKeyedRow
{
    TSortKey Key;
    int Row;
};

struct TKeyedRowLess
{
    bool Descending;
    bool operator()(const TKeyedRow& a, const TKeyedRow& b) const
    {
        return Descending ? CompareSortKeys(b.Key, a.Key) < 0 : CompareSortKeys(a.Key, b.Key) < 0;
    }
};

// A number or date column's keys as plain numbers (OrderedNumber), half the size and one
// comparison each.
struct TNumberedRow
{
    quint64 Key;
    int Row;
};

struct TNumberedRowLess
{
    bool Descending;
    bool operator()(const TNumberedRow& a, const TNumberedRow& b) const
    {
        return Descending ? b.Key < a.Key : a.Key < b.Key;
    }
};

// The keys as numbers when every one of them has one, else nothing.
std::optional<std::vector<TNumberedRow>> NumberedRows(const std::vector<TKeyedRow>& keys)
{
    const auto valued = std::find_if(keys.begin(), keys.end(), [](const TKeyedRow& k) { return k.Key.Rank != TSortKey::Null; });
    const TSortKey::TRank rank = valued == keys.end() ? TSortKey::Null : valued->Key.Rank;
    std::vector<TNumberedRow> numbered(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!OrderedNumber(keys[i].Key, rank, numbered[i].Key))
            return std::nullopt;
        numbered[i].Row = keys[i].Row;
    }
    return numbered;
}

}

// A sort under way: the keys of the rows the store had when it started, then their merge sort.
struct TGridSortJob
{
    int Column;
    Qt::SortOrder Order;
    int Rows;
    bool Stepped = false; // the window has seen it run
    std::vector<TKeyedRow> Keys;
    std::optional<TSteppedSort<TKeyedRow, TKeyedRowLess>> Sorter;
    std::optional<TSteppedSort<TNumberedRow, TNumberedRowLess>> NumberSorter;

    bool Started() const { return Sorter || NumberSorter; }
    void Start()
    {
        const bool descending = Order == Qt::DescendingOrder;
        if (auto numbered = NumberedRows(Keys)) {
            std::vector<TKeyedRow>().swap(Keys);
            NumberSorter.emplace(std::move(*numbered), TNumberedRowLess {descending});
        } else {
            Sorter.emplace(std::move(Keys), TKeyedRowLess {descending});
        }
    }
    bool Step() { return Sorter ? Sorter->Step() : NumberSorter->Step(); }
    // The sorted rows followed by those that arrived while the sort ran, in the store's order.
    std::vector<int> SortedRows(int rowCount)
    {
        std::vector<int> rows(static_cast<size_t>(rowCount));
        const auto rowOf = [](const auto& keyed) { return keyed.Row; };
        const auto end = Sorter ? std::transform(Sorter->Result().begin(), Sorter->Result().end(), rows.begin(), rowOf)
                                : std::transform(NumberSorter->Result().begin(), NumberSorter->Result().end(),
                                                 rows.begin(), rowOf);
        std::iota(end, rows.end(), int(end - rows.begin()));
        return rows;
    }

    double Progress() const
    {
        if (!Started())
            return KeyShare * double(Keys.size()) / std::max(1, Rows);
        return KeyShare + (1 - KeyShare) * (Sorter ? Sorter->Progress() : NumberSorter->Progress());
    }
};

TGridSortModel::TGridSortModel(TUserDataSource* source, QObject* parent)
    : QAbstractProxyModel(parent), Source(source)
{
    setSourceModel(source);
    ConnectSource();
    StepTimer.setSingleShot(true);
    StepTimer.setInterval(0);
    connect(&StepTimer, &QTimer::timeout, this, &TGridSortModel::ContinueSort);
}

TGridSortModel::~TGridSortModel() = default;

void TGridSortModel::ConnectSource()
{
    // Keys point into the rows' blocks: any change but rows added at the end stops a sort.
    connect(Source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                CancelSort();
                if (topLeft.row() == bottomRight.row() || !Sorted())
                    emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
                else
                    emit dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()), roles);
            });
    connect(Source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    connect(Source, &QAbstractItemModel::columnsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertColumns({}, first, last); });
    connect(Source, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
    connect(Source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveColumns({}, first, last); });
    connect(Source, &QAbstractItemModel::columnsRemoved, this, [this] { endRemoveColumns(); });
    connect(Source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
        if (Job && first < Job->Rows)
            CancelSort();
        // A row inserted in the middle shows just above the row it was inserted before.
        PendingViewRow = !Sorted() ? first : first < int(SourceRows.size()) ? ViewRows[size_t(first)] : int(SourceRows.size());
        beginInsertRows({}, PendingViewRow, PendingViewRow + last - first);
    });
    connect(Source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (Sorted()) {
            const int count = last - first + 1;
            if (first < int(SourceRows.size()))
                for (int& row : SourceRows)
                    if (row >= first)
                        row += count;
            std::vector<int> added(static_cast<size_t>(count));
            std::iota(added.begin(), added.end(), first);
            SourceRows.insert(SourceRows.begin() + PendingViewRow, added.begin(), added.end());
            RebuildViewRows();
        }
        endInsertRows();
    });
    connect(Source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        CancelSort();
        if (!Sorted())
            beginRemoveRows({}, first, last);
        else if (first == last)
            beginRemoveRows({}, ViewRows[size_t(first)], ViewRows[size_t(first)]);
        else
            beginResetModel();
    });
    connect(Source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (!Sorted()) {
            endRemoveRows();
            return;
        }
        const int count = last - first + 1;
        std::erase_if(SourceRows, [first, last](int row) { return row >= first && row <= last; });
        for (int& row : SourceRows)
            if (row > last)
                row -= count;
        RebuildViewRows();
        if (first == last)
            endRemoveRows();
        else
            endResetModel();
    });
    connect(Source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        CancelSort();
        beginResetModel();
    });
    connect(Source, &QAbstractItemModel::modelReset, this, [this] {
        // The rows are new: they show in the store's order.
        SourceRows.clear();
        ViewRows.clear();
        Column = -1;
        endResetModel();
    });
}

void TGridSortModel::sort(int column, Qt::SortOrder order)
{
    // A sort that replaces a running one ends it without a word; the new one reports instead.
    const bool replaced = Job && Job->Stepped;
    Job.reset();
    StepTimer.stop();
    if (column == Column && (order == Order || column < 0)) {
        if (replaced)
            emit SortEnded(false);
        return;
    }
    if (column < 0 || column >= Source->ColumnCount()) {
        std::vector<int> rows(size_t(Source->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        ApplyOrder(std::move(rows), -1, order);
        if (replaced)
            emit SortEnded(true);
        return;
    }
    Job = std::make_unique<TGridSortJob>();
    Job->Stepped = replaced;
    Job->Column = column;
    Job->Order = order;
    Job->Rows = Source->rowCount();
    Job->Keys.reserve(size_t(Job->Rows));
    ContinueSort();
}

void TGridSortModel::ContinueSort()
{
    if (!Job)
        return;
    QElapsedTimer slice;
    slice.start();
    const std::vector<ResultRow>& rows = Source->RowStore->Rows;
    do {
        if (!Job->Started() && int(Job->Keys.size()) < Job->Rows) {
            const int end = std::min(Job->Rows, int(Job->Keys.size()) + KeysPerStep);
            for (int row = int(Job->Keys.size()); row < end; ++row)
                Job->Keys.push_back({rows[size_t(row)].SortKey(Job->Column), row});
            continue;
        }
        if (!Job->Started()) {
            Job->Start();
            continue;
        }
        if (Job->Step()) {
            const std::unique_ptr<TGridSortJob> done = std::move(Job);
            ApplyOrder(done->SortedRows(Source->rowCount()), done->Column, done->Order);
            if (done->Stepped)
                emit SortEnded(true);
            return;
        }
    } while (slice.elapsed() < SliceMilliseconds);
    Job->Stepped = true;
    emit SortProgress(int(Job->Progress() * 100));
    StepTimer.start();
}

void TGridSortModel::CancelSort()
{
    if (!Job)
        return;
    const bool stepped = Job->Stepped;
    Job.reset();
    StepTimer.stop();
    if (stepped)
        emit SortEnded(false);
}

void TGridSortModel::ApplyOrder(std::vector<int> sourceRows, int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> beforeSourceRows;
    for (const QModelIndex& index : before)
        beforeSourceRows << SourceRowAt(index.row());
    Column = column;
    Order = order;
    if (column < 0) {
        SourceRows.clear();
        ViewRows.clear();
    } else {
        SourceRows = std::move(sourceRows);
        RebuildViewRows();
    }
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(Sorted() ? ViewRows[size_t(beforeSourceRows[i])] : beforeSourceRows[i], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TGridSortModel::RebuildViewRows()
{
    ViewRows.resize(SourceRows.size());
    for (size_t view = 0; view < SourceRows.size(); ++view)
        ViewRows[size_t(SourceRows[view])] = int(view);
}

int TGridSortModel::SourceRowAt(int viewRow) const
{
    return Sorted() ? SourceRows[size_t(viewRow)] : viewRow;
}

QModelIndex TGridSortModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TGridSortModel::parent(const QModelIndex&) const
{
    return {};
}

int TGridSortModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return Sorted() ? int(SourceRows.size()) : Source->rowCount();
}

int TGridSortModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Source->columnCount();
}

QModelIndex TGridSortModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid())
        return {};
    return Source->index(SourceRowAt(proxyIndex.row()), proxyIndex.column());
}

QModelIndex TGridSortModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = sourceIndex.row();
    if (Sorted() && row >= int(ViewRows.size()))
        return {};
    return index(Sorted() ? ViewRows[size_t(row)] : row, sourceIndex.column());
}
