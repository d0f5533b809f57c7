// The result grid's tools: the copy forms of the selection, Ctrl+F find, the figures of the
// selected cells, hiding and reordering columns, and the filter row. Finding and the figures
// read cells in short slices between the window's events, so a million rows never freeze it.
#include "execution/FrameGrid.h"

#include "execution/CellText.h"
#include "execution/GridCopyText.h"
#include "execution/GridFilter.h"
#include "execution/GridSortModel.h"
#include "execution/GridToolJobs.h"
#include "execution/UserDataSource.h"
#include "widgets/DialogService.h"
#include "widgets/FilterHeader.h"
#include "widgets/StatusHeader.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {
// How long one slice of finding or summing may hold the UI thread.
constexpr int SliceMilliseconds = 20;
// Cells read between two looks at the clock.
constexpr int CellsPerLook = 512;
}

void TFrame_grid::CreateTools()
{
    SelectionFigures = new QLabel(this);
    SelectionFigures->setObjectName("SelectionFigures");
    SelectionFigures->setFixedHeight(17);
    SelectionFigures->setContentsMargins(6, 0, 6, 0);
    SelectionFigures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Figures of long numbers run wider than the window: they take only the room the bottom
    // line's own sections leave, cut at the frame's edge with the tip showing them whole, rather
    // than squeezing those sections or widening the frame and the window with it.
    SelectionFigures->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    CreateFindBar();
    CreateHeaderMenu();
    FiguresTimer.setSingleShot(true);
    FiguresTimer.setInterval(0);
    connect(&FiguresTimer, &QTimer::timeout, this, &TFrame_grid::ContinueSelectionFigures);
    FindTimer.setSingleShot(true);
    FindTimer.setInterval(0);
    connect(&FindTimer, &QTimer::timeout, this, &TFrame_grid::ContinueFind);
    connect(dbgrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFrame_grid::StartSelectionFigures);
    connect(Sorted, &QAbstractItemModel::layoutChanged, this, &TFrame_grid::StartSelectionFigures);
    connect(Sorted, &QAbstractItemModel::modelReset, this, &TFrame_grid::StartSelectionFigures);
    // An edit, or a row inserted or deleted, changes what the selection holds while the
    // selection itself stays as it was.
    connect(Sorted, &QAbstractItemModel::dataChanged, this, &TFrame_grid::FollowChangedCells);
    connect(Sorted, &QAbstractItemModel::rowsInserted, this, &TFrame_grid::FollowChangedRows);
    connect(Sorted, &QAbstractItemModel::rowsRemoved, this, &TFrame_grid::FollowChangedRows);
    connect(FilterHeader, &TFilterHeader::FilterChanged, this, &TFrame_grid::ApplyFilterRow);
    connect(dbgrid->horizontalScrollBar(), &QScrollBar::valueChanged, FilterHeader, &TFilterHeader::PlaceBoxes);
    connect(Sorted, &TGridSortModel::FilterProgress, this, [this](int percent) { ShowProgress("Filtering %p%", percent); });
    connect(Sorted, &TGridSortModel::FilterEnded, ProgressBar, &QWidget::hide);
    // Rows fetched or removed while a filter is on change both figures of "N of M rows shown".
    connect(Sorted, &QAbstractItemModel::layoutChanged, this, &TFrame_grid::ShowFilteredRowCount);
    connect(Source, &QAbstractItemModel::rowsInserted, this, &TFrame_grid::ShowFilteredRowCount);
    connect(Source, &QAbstractItemModel::rowsRemoved, this, &TFrame_grid::ShowFilteredRowCount);
}

void TFrame_grid::ShowFilteredRowCount()
{
    if (Sorted->rowCount() == Sorted->AllRowCount() && StatusBeforeFilter.isNull())
        return;
    if (StatusBeforeFilter.isNull())
        StatusBeforeFilter = StatusText(0);
    if (Sorted->rowCount() == Sorted->AllRowCount() && FilterHeader->Texts().join(QString()).trimmed().isEmpty()) {
        SetStatusText(StatusBeforeFilter);
        StatusBeforeFilter = QString();
    } else {
        SetStatusText(QStringLiteral("%1 of %2 rows shown").arg(Sorted->rowCount()).arg(Sorted->AllRowCount()));
    }
}

void TFrame_grid::SetRunStatusText(const QString& text)
{
    if (StatusBeforeFilter.isNull())
        SetStatusText(text);
    else
        StatusBeforeFilter = text;
}

void TFrame_grid::CreateFindBar()
{
    FindBar = new QWidget(this);
    FindBar->setObjectName("FindBar");
    auto* row = new QHBoxLayout(FindBar);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(new QLabel("Find:", FindBar));
    FindBox = new QLineEdit(FindBar);
    FindBox->setObjectName("FindBox");
    row->addWidget(FindBox, 1);
    FindResult = new QLabel(FindBar);
    FindResult->setObjectName("FindResult");
    row->addWidget(FindResult);
    FindBar->hide();
    FindBox->installEventFilter(this);
    connect(FindBox, &QLineEdit::returnPressed, this, &TFrame_grid::FindNext);
}

bool TFrame_grid::HandleToolKey(QKeyEvent* key)
{
    const bool findKey = key->matches(QKeySequence::Find) || (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier);
    const bool closeKey = key->key() == Qt::Key_Escape && FindBar->isVisible() && QApplication::focusWidget() == FindBox;
    if (!findKey && !closeKey)
        return false;
    key->accept();
    if (key->type() != QEvent::KeyPress)
        return true;
    if (closeKey) {
        StopFind(QString());
        FindBar->hide();
        dbgrid->setFocus();
    } else if (key->key() == Qt::Key_F3) {
        FindAgain();
    } else {
        ShowFindBar();
    }
    return true;
}

void TFrame_grid::FindAgain()
{
    if (FindBox->text().isEmpty())
        ShowFindBar();
    else
        FindNext();
}

void TFrame_grid::ShowFindBar()
{
    FindBar->show();
    FindBox->setFocus();
    FindBox->selectAll();
}

void TFrame_grid::FindNext()
{
    StopFind(QString());
    if (FindBox->text().isEmpty() || Sorted->rowCount() == 0)
        return;
    auto job = std::make_unique<TFindJob>();
    job->Text = FindBox->text();
    const QHeaderView* header = dbgrid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            job->Columns.push_back(header->logicalIndex(visual));
    if (job->Columns.empty())
        return;
    const qint64 width = qint64(job->Columns.size());
    job->Cells = qint64(Sorted->rowCount()) * width;
    const QModelIndex current = dbgrid->currentIndex();
    if (current.isValid()) {
        const auto at = std::find(job->Columns.begin(), job->Columns.end(), current.column());
        const qint64 column = at == job->Columns.end() ? 0 : at - job->Columns.begin();
        job->Start = (qint64(current.row()) * width + column + 1) % job->Cells;
    }
    Find = std::move(job);
    FindResult->setText(QStringLiteral("Finding..."));
    ContinueFind();
}

void TFrame_grid::ContinueFind()
{
    if (!Find)
        return;
    QElapsedTimer slice;
    slice.start();
    const qint64 width = qint64(Find->Columns.size());
    while (Find->Done < Find->Cells) {
        for (int look = 0; look < CellsPerLook && Find->Done < Find->Cells; ++look, ++Find->Done) {
            const qint64 cell = (Find->Start + Find->Done) % Find->Cells;
            const int row = int(cell / width);
            const int column = Find->Columns[size_t(cell % width)];
            if (!CellDisplayText(Source->GetCellValue(RecordIndex(row), column)).contains(Find->Text, Qt::CaseInsensitive))
                continue;
            const QModelIndex found = Sorted->index(row, column);
            StopFind(QString());
            dbgrid->setCurrentIndex(found);
            dbgrid->scrollTo(found);
            return;
        }
        if (slice.elapsed() >= SliceMilliseconds) {
            ShowProgress("Finding %p%", int(100 * Find->Done / Find->Cells));
            FindTimer.start();
            return;
        }
    }
    StopFind(QStringLiteral("Not found"));
}

void TFrame_grid::StopFind(const QString& result)
{
    if (Find)
        ProgressBar->hide();
    Find.reset();
    FindTimer.stop();
    FindResult->setText(result);
}

void TFrame_grid::StartSelectionFigures()
{
    Figures.reset();
    FiguresTimer.stop();
    if (!dbgrid->selectionModel()->hasSelection()) {
        SelectionFigures->clear();
        SelectionFigures->setToolTip(QString());
        return;
    }
    auto job = std::make_unique<TFiguresJob>();
    job->Spans = SelectedSpans();
    for (const QItemSelectionRange& range : dbgrid->selectionModel()->selection())
        for (int column = range.left(); column <= range.right(); ++column)
            if (std::find(job->Columns.begin(), job->Columns.end(), column) == job->Columns.end())
                job->Columns.push_back(column);
    Figures = std::move(job);
    ContinueSelectionFigures();
}

void TFrame_grid::FollowChangedCells(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    const QItemSelectionRange changed(topLeft, bottomRight);
    const QItemSelection selection = dbgrid->selectionModel()->selection();
    if (std::any_of(selection.begin(), selection.end(),
                    [&changed](const QItemSelectionRange& range) { return range.intersects(changed); }))
        StartSelectionFigures();
}

// Rows inserted or removed at or above a selected range join it, leave it, or move it (and with
// it the rows a sum under way still has to visit); rows fetched below the selection change
// nothing, so a fetch never holds the figures back. A range whose rows were all removed has
// already left the selection, which said so.
void TFrame_grid::FollowChangedRows(const QModelIndex&, int first)
{
    const QItemSelection selection = dbgrid->selectionModel()->selection();
    if (std::any_of(selection.begin(), selection.end(),
                    [first](const QItemSelectionRange& range) { return range.bottom() >= first; }))
        StartSelectionFigures();
}

// Cells are visited by span and row; a cell counts when the selection holds it.
void TFrame_grid::ContinueSelectionFigures()
{
    if (!Figures)
        return;
    QElapsedTimer slice;
    slice.start();
    const QItemSelectionModel* selection = dbgrid->selectionModel();
    // A row wholly selected needs no test per cell (Select All, whole rows).
    while (Figures->Span < Figures->Spans.size()) {
        auto& [top, bottom] = Figures->Spans[Figures->Span];
        if (Figures->Row < top)
            Figures->Row = top;
        for (int looked = 0; Figures->Row <= bottom && looked < CellsPerLook; ++Figures->Row) {
            const int record = RecordIndex(Figures->Row);
            const bool wholeRow = selection->isRowSelected(Figures->Row);
            for (int column : Figures->Columns) {
                ++looked;
                if (wholeRow || selection->isSelected(Sorted->index(Figures->Row, column)))
                    Figures->Summary.Add(Source->GetCellValue(record, column));
            }
        }
        if (Figures->Row > bottom) {
            ++Figures->Span;
            Figures->Row = -1;
        }
        if (slice.elapsed() >= SliceMilliseconds) {
            SelectionFigures->setText(QStringLiteral("Summing..."));
            FiguresTimer.start();
            return;
        }
    }
    SelectionFigures->setText(Figures->Summary.Text());
    SelectionFigures->setToolTip(SelectionFigures->text());
    Figures.reset();
}

TGridExportTable TFrame_grid::SelectedTable() const
{
    TGridExportTable table;
    std::vector<bool> selectedColumn(size_t(Source->ColumnCount()), false);
    for (const QItemSelectionRange& range : dbgrid->selectionModel()->selection())
        for (int column = range.left(); column <= range.right(); ++column)
            selectedColumn[size_t(column)] = true;
    auto columns = std::make_shared<std::vector<int>>();
    const QHeaderView* header = dbgrid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column) || !selectedColumn[size_t(column)])
            continue;
        columns->push_back(column);
        table.Names << Source->ColumnNames[size_t(column)];
        table.Types << Source->ColumnTypes[size_t(column)];
    }
    auto records = std::make_shared<std::vector<int>>();
    for (const auto& [top, bottom] : SelectedSpans())
        for (int row = top; row <= bottom; ++row)
            records->push_back(RecordIndex(row));
    table.RowCount = int(records->size());
    table.Value = [this, records, columns](int row, int column) {
        return Source->GetCellValue((*records)[size_t(row)], (*columns)[size_t(column)]);
    };
    return table;
}

void TFrame_grid::CopyToClipboard(const QString& text)
{
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TFrame_grid::grCopyWithHeadersClick()
{
    const TGridExportTable table = SelectedTable();
    if (table.RowCount > 0)
        CopyToClipboard(CopyWithHeadersText(table));
}

void TFrame_grid::grCopyAsCsvClick()
{
    const TGridExportTable table = SelectedTable();
    if (table.RowCount > 0)
        CopyToClipboard(CopyAsCsvText(table));
}

// Rows of a Run For Update go into the table they came from; any other rows into a table the
// user names.
void TFrame_grid::grCopyAsInsertClick()
{
    const TGridExportTable table = SelectedTable();
    if (table.RowCount == 0)
        return;
    QString tableName = InsertTable.trimmed();
    if (tableName.isEmpty()) {
        QInputDialog ask(this);
        ask.setObjectName("InsertTableDialog");
        ask.setWindowTitle("Copy as INSERT Statements");
        ask.setLabelText("Table to insert into:");
        if (Dialogs().Execute(ask) != QDialog::Accepted)
            return;
        tableName = InsertTableName(ask.textValue());
        if (tableName.isEmpty())
            return;
    }
    CopyToClipboard(CopyAsInsertText(table, tableName));
}

void TFrame_grid::grCopyAsMarkdownClick()
{
    const TGridExportTable table = SelectedTable();
    if (table.RowCount > 0)
        CopyToClipboard(CopyAsMarkdownText(table));
}

void TFrame_grid::grPinResultClick()
{
    emit PinResultRequested();
}

void TFrame_grid::CreateHeaderMenu()
{
    FilterHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FilterHeader, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.setObjectName("HeaderPopupMenu");
        const int clicked = FilterHeader->logicalIndexAt(at);
        if (clicked >= 0)
            menu.addAction(QStringLiteral("Hide Column \"%1\"").arg(Source->ColumnNames[size_t(clicked)]), this,
                           [this, clicked] {
                               FilterHeader->hideSection(clicked);
                               FilterHeader->PlaceBoxes();
                           });
        QMenu* columns = menu.addMenu("Columns");
        for (int visual = 0; visual < FilterHeader->count(); ++visual) {
            const int column = FilterHeader->logicalIndex(visual);
            QAction* item = columns->addAction(Source->ColumnNames[size_t(column)]);
            item->setCheckable(true);
            item->setChecked(!FilterHeader->isSectionHidden(column));
            connect(item, &QAction::toggled, this, [this, column](bool shown) {
                FilterHeader->setSectionHidden(column, !shown);
                FilterHeader->PlaceBoxes();
            });
        }
        menu.addSeparator();
        menu.addAction("Reset Columns", this, &TFrame_grid::ResetColumns);
        menu.exec(FilterHeader->mapToGlobal(at));
    });
}

// Every column shown again, in the order the query returned them.
void TFrame_grid::ResetColumns()
{
    for (int column = 0; column < FilterHeader->count(); ++column) {
        FilterHeader->showSection(column);
        const int visual = FilterHeader->visualIndex(column);
        if (visual != column)
            FilterHeader->moveSection(visual, column);
    }
    FilterHeader->PlaceBoxes();
}

void TFrame_grid::ApplyFilterRow()
{
    TRowFilter filter;
    const QStringList texts = FilterHeader->Texts();
    for (int column = 0; column < texts.size() && column < Source->ColumnCount(); ++column) {
        TColumnFilter parsed = ParseColumnFilter(texts[column], Source->ColumnTypes[size_t(column)]);
        FilterHeader->SetBoxError(column, parsed.Error);
        filter.Columns.push_back(std::move(parsed));
    }
    Sorted->SetFilter(filter);
}
