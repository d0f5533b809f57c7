#include "GridSortModel.h"

#include "execution/SortKey.h"
#include "execution/SteppedSort.h"
#include "execution/UserDataSource.h"

#include <QElapsedTimer>

#include <algorithm>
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

// A filter under way: every row's result, tested in steps; rows fetched meanwhile are tested
// as the steps reach them.
struct TGridSortModel::TFilterJob
{
    TRowFilter Filter;
    std::vector<char> Passes;
    bool Stepped = false; // the window has seen it run
};

TGridSortModel::TGridSortModel(TUserDataSource* source, QObject* parent)
    : QAbstractProxyModel(parent), Source(source)
{
    setSourceModel(source);
    ConnectSource();
    StepTimer.setSingleShot(true);
    StepTimer.setInterval(0);
    connect(&StepTimer, &QTimer::timeout, this, &TGridSortModel::ContinueSort);
    FilterTimer.setSingleShot(true);
    FilterTimer.setInterval(0);
    connect(&FilterTimer, &QTimer::timeout, this, &TGridSortModel::ContinueFilter);
}

TGridSortModel::~TGridSortModel() = default;

void TGridSortModel::ConnectSource()
{
    // Keys point into the rows' blocks: any change but rows added at the end stops a sort.
    connect(Source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                CancelSort();
                const QModelIndex first = mapFromSource(topLeft);
                if (topLeft.row() == bottomRight.row() && first.isValid())
                    emit dataChanged(first, mapFromSource(bottomRight), roles);
                else if (topLeft.row() != bottomRight.row() && !Mapped())
                    emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
                else if (rowCount() > 0)
                    emit dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()), roles);
            });
    connect(Source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    connect(Source, &QAbstractItemModel::columnsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertColumns({}, first, last); });
    connect(Source, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
    connect(Source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveColumns({}, first, last); });
    connect(Source, &QAbstractItemModel::columnsRemoved, this, [this] { endRemoveColumns(); });
    ConnectRowInserts();
    ConnectRowRemoves();
    connect(Source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        CancelSort();
        beginResetModel();
    });
    connect(Source, &QAbstractItemModel::modelReset, this, [this] {
        // The rows are new: they show in the store's order, and are tested again.
        const TRowFilter filter = FilterJob ? FilterJob->Filter : Filter;
        FilterJob.reset();
        FilterTimer.stop();
        SourceRows.clear();
        ViewRows.clear();
        OrderedRows.clear();
        Passes.clear();
        Filter = {};
        Column = -1;
        endResetModel();
        SetFilter(filter);
    });
}

void TGridSortModel::ConnectRowInserts()
{
    connect(Source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
        if (Job && first < Job->Rows)
            CancelSort();
        if (!Mapped()) {
            beginInsertRows({}, first, last);
            return;
        }
        // Fetched rows show at the end once tested (below); a row inserted in the middle shows
        // just above the first shown row at or after the one it was inserted before.
        PendingAppend = first == Source->rowCount();
        if (PendingAppend)
            return;
        PendingViewRow = int(SourceRows.size());
        for (int row = first; row < int(ViewRows.size()); ++row)
            if (ViewRows[size_t(row)] >= 0) {
                PendingViewRow = ViewRows[size_t(row)];
                break;
            }
        beginInsertRows({}, PendingViewRow, PendingViewRow + last - first);
    });
    connect(Source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        const int count = last - first + 1;
        if (FilterJob && first < int(FilterJob->Passes.size()))
            FilterJob->Passes.insert(FilterJob->Passes.begin() + first, size_t(count), 1);
        if (!Mapped()) {
            endInsertRows();
            return;
        }
        std::vector<int> added(static_cast<size_t>(count));
        std::iota(added.begin(), added.end(), first);
        if (PendingAppend) {
            PendingAppend = false;
            if (Sorted())
                OrderedRows.insert(OrderedRows.end(), added.begin(), added.end());
            if (Filtered()) {
                Passes.resize(size_t(Source->rowCount()));
                std::erase_if(added, [this](int row) { return !(Passes[size_t(row)] = RowPasses(row)); });
            }
            // Rows fetched go after every row shown: only their own places are new, so a fetch of
            // many batches costs no more than its rows.
            ViewRows.resize(size_t(Source->rowCount()), -1);
            if (added.empty())
                return;
            const int firstView = int(SourceRows.size());
            beginInsertRows({}, firstView, firstView + int(added.size()) - 1);
            SourceRows.insert(SourceRows.end(), added.begin(), added.end());
            for (size_t i = 0; i < added.size(); ++i)
                ViewRows[size_t(added[i])] = firstView + int(i);
            endInsertRows();
            return;
        }
        const auto shift = [first, count](std::vector<int>& rows) {
            for (int& row : rows)
                if (row >= first)
                    row += count;
        };
        if (Sorted()) {
            const auto before = std::find(OrderedRows.begin(), OrderedRows.end(), first);
            const auto at = before - OrderedRows.begin();
            shift(OrderedRows);
            OrderedRows.insert(OrderedRows.begin() + at, added.begin(), added.end());
        }
        if (Filtered())
            Passes.insert(Passes.begin() + first, size_t(count), 1);
        shift(SourceRows);
        SourceRows.insert(SourceRows.begin() + PendingViewRow, added.begin(), added.end());
        RebuildViewRows();
        endInsertRows();
    });
}

void TGridSortModel::ConnectRowRemoves()
{
    // Rows shown leave the view before the store drops them, a run of neighbouring view rows at a
    // time from the bottom up: the view keeps its current cell, selection and place, which a
    // reset would lose.
    connect(Source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        CancelSort();
        if (!Mapped()) {
            beginRemoveRows({}, first, last);
            return;
        }
        std::vector<int> shown;
        for (int row = first; row <= last; ++row)
            if (ViewRows[size_t(row)] >= 0)
                shown.push_back(ViewRows[size_t(row)]);
        std::sort(shown.begin(), shown.end());
        while (!shown.empty()) {
            const int end = shown.back();
            int begin = end;
            shown.pop_back();
            while (!shown.empty() && shown.back() == begin - 1) {
                begin = shown.back();
                shown.pop_back();
            }
            beginRemoveRows({}, begin, end);
            SourceRows.erase(SourceRows.begin() + begin, SourceRows.begin() + end + 1);
            endRemoveRows();
        }
    });
    connect(Source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (FilterJob && first < int(FilterJob->Passes.size()))
            FilterJob->Passes.erase(FilterJob->Passes.begin() + first,
                                    FilterJob->Passes.begin() + std::min(last + 1, int(FilterJob->Passes.size())));
        if (!Mapped()) {
            endRemoveRows();
            return;
        }
        const int count = last - first + 1;
        const auto removeAndShift = [first, last, count](std::vector<int>& rows) {
            std::erase_if(rows, [first, last](int row) { return row >= first && row <= last; });
            for (int& row : rows)
                if (row > last)
                    row -= count;
        };
        removeAndShift(OrderedRows);
        removeAndShift(SourceRows);
        if (Filtered())
            Passes.erase(Passes.begin() + first, Passes.begin() + last + 1);
        RebuildViewRows();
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

void TGridSortModel::ApplyOrder(std::vector<int> order, int column, Qt::SortOrder sortOrder)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> beforeSourceRows;
    for (const QModelIndex& index : before)
        beforeSourceRows << SourceRowAt(index.row());
    Column = column;
    Order = sortOrder;
    if (column < 0)
        OrderedRows.clear();
    else
        OrderedRows = std::move(order);
    ShowRows();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << mapFromSource(Source->index(beforeSourceRows[i], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TGridSortModel::ShowRows()
{
    if (!Mapped()) {
        SourceRows.clear();
        ViewRows.clear();
        return;
    }
    if (Sorted()) {
        SourceRows = OrderedRows;
    } else {
        SourceRows.resize(size_t(Source->rowCount()));
        std::iota(SourceRows.begin(), SourceRows.end(), 0);
    }
    if (Filtered())
        std::erase_if(SourceRows, [this](int row) { return !Passes[size_t(row)]; });
    RebuildViewRows();
}

void TGridSortModel::RebuildViewRows()
{
    ViewRows.assign(size_t(Source->rowCount()), -1);
    for (size_t view = 0; view < SourceRows.size(); ++view)
        ViewRows[size_t(SourceRows[view])] = int(view);
}

bool TGridSortModel::RowPasses(int sourceRow) const
{
    return Filter.Matches([this, sourceRow](int column) { return Source->GetCellValue(sourceRow, column); });
}

void TGridSortModel::SetFilter(const TRowFilter& filter)
{
    const bool replaced = FilterJob && FilterJob->Stepped;
    FilterJob.reset();
    FilterTimer.stop();
    if (!filter.Active() && !Filtered()) {
        if (replaced)
            emit FilterEnded();
        return;
    }
    FilterJob = std::make_unique<TFilterJob>();
    FilterJob->Filter = filter;
    FilterJob->Stepped = replaced;
    ContinueFilter();
}

void TGridSortModel::ContinueFilter()
{
    if (!FilterJob)
        return;
    QElapsedTimer slice;
    slice.start();
    std::vector<char>& passes = FilterJob->Passes;
    const TRowFilter& filter = FilterJob->Filter;
    const bool active = filter.Active();
    while (int(passes.size()) < Source->rowCount()) {
        const int row = int(passes.size());
        passes.push_back(!active || filter.Matches([this, row](int column) { return Source->GetCellValue(row, column); }));
        if ((row & 1023) == 0 && slice.elapsed() >= SliceMilliseconds) {
            FilterJob->Stepped = true;
            emit FilterProgress(int(100.0 * double(passes.size()) / std::max(1, Source->rowCount())));
            FilterTimer.start();
            return;
        }
    }
    const std::unique_ptr<TFilterJob> done = std::move(FilterJob);
    Filter = done->Filter;
    Passes = active ? std::move(done->Passes) : std::vector<char>();
    ApplyOrder(OrderedRows, Column, Order);
    if (done->Stepped)
        emit FilterEnded();
}

int TGridSortModel::AllRowCount() const
{
    return Source->rowCount();
}

int TGridSortModel::SourceRowAt(int viewRow) const
{
    return Mapped() ? SourceRows[size_t(viewRow)] : viewRow;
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
    return Mapped() ? int(SourceRows.size()) : Source->rowCount();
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
    if (!Mapped())
        return index(row, sourceIndex.column());
    if (row >= int(ViewRows.size()) || ViewRows[size_t(row)] < 0)
        return {};
    return index(ViewRows[size_t(row)], sourceIndex.column());
}
