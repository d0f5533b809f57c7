#include "FrameGrid.h"

#include "coordinator/Mediator.h"
#include "execution/CellText.h"
#include "execution/GridDateEditor.h"
#include "execution/GridExport.h"
#include "execution/GridExportJob.h"
#include "execution/GridSortModel.h"
#include "execution/GridToolJobs.h"
#include "execution/UserDataSource.h"
#include "widgets/DialogService.h"
#include "widgets/FilterHeader.h"
#include "widgets/StatusHeader.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <vector>

TFrame_grid::TFrame_grid(TUserDataSource* dataSource, QWidget* parent)
    : QWidget(parent), Source(dataSource)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateGrid();
    CreateStatusBar();
    CreatePopupMenu();
    ConnectSorting();
    StopExportOnRowChanges();
    CreateTools();
    layout->addWidget(FindBar);
    layout->addWidget(dbgrid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(GridBar);
    bottom->addWidget(SelectionFigures, 1);
    bottom->addWidget(ProgressBar);
    layout->addLayout(bottom);
}

TFrame_grid::~TFrame_grid() = default;

void TFrame_grid::ConnectSorting()
{
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setFixedSize(150, 17);
    ProgressBar->setRange(0, 100);
    ProgressBar->hide();
    connect(Sorted, &TGridSortModel::SortProgress, this, [this](int percent) { ShowProgress("Sorting %p%", percent); });
    connect(Sorted, &TGridSortModel::SortEnded, this, [this](bool applied) {
        ProgressBar->hide();
        if (applied)
            return;
        // The arrow goes back to the order the rows still show.
        QHeaderView* header = dbgrid->horizontalHeader();
        const QSignalBlocker quiet(header);
        header->setSortIndicator(Sorted->ShownSortColumn(), Sorted->ShownSortOrder());
    });
    dbgrid->installEventFilter(this);
}

void TFrame_grid::ShowProgress(const QString& format, int percent)
{
    ProgressBar->setFormat(format);
    ProgressBar->setValue(percent);
    ProgressBar->show();
}

// Esc stops a running sort or Save As before any shortcut of the window sees the key; Ctrl+F
// and F3 in the grid find in the grid, not in the editor.
bool TFrame_grid::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == dbgrid || watched == FindBox)
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && HandleToolKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == dbgrid && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && (Sorted->Sorting() || Export)) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            StopWork();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrame_grid::StopWork()
{
    Sorted->CancelSort();
    StopFind(QString());
    if (Export)
        Export->Stop();
}

// A running Save As reads rows by their record index: inserted or removed rows would shift it.
void TFrame_grid::StopExportOnRowChanges()
{
    const auto stop = [this] {
        if (!Export)
            return;
        Export->Stop();
        Dialogs().MessageBox("Save As was stopped: rows were inserted or deleted while the file was written.",
                             TMsgIcon::Warning, TMsgButtons::Ok);
    };
    connect(Source, &QAbstractItemModel::rowsAboutToBeRemoved, this, stop);
    connect(Source, &QAbstractItemModel::modelAboutToBeReset, this, stop);
    connect(Source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this, stop](const QModelIndex&, int first) {
        if (first < Source->rowCount())
            stop();
    });
}

void TFrame_grid::CreateGrid()
{
    dbgrid = new QTableView(this);
    dbgrid->setObjectName("dbgrid");
    FilterHeader = new TFilterHeader(dbgrid);
    FilterHeader->setObjectName("FilterHeader");
    FilterHeader->setSectionsClickable(true);
    FilterHeader->setHighlightSections(true);
    FilterHeader->setSectionsMovable(true);
    dbgrid->setHorizontalHeader(FilterHeader);
    Sorted = new TGridSortModel(Source, this);
    dbgrid->setModel(Sorted);
    dbgrid->setItemDelegate(new TGridItemDelegate(Source, this));
    dbgrid->setFocusPolicy(Qt::ClickFocus);
    dbgrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrid->setWordWrap(false);
    // Every row has the same height, so a million rows cost no more to lay out than a screen.
    dbgrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dbgrid->verticalHeader()->setDefaultSectionSize(dbgrid->fontMetrics().height() + 4);
    dbgrid->horizontalHeader()->setResizeContentsPrecision(500);
    dbgrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    dbgrid->setSortingEnabled(true);
    dbgrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        GridPopupMenuPopup();
        GridPopupMenu->exec(dbgrid->viewport()->mapToGlobal(at));
    });
    connect(dbgrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (current.column() != previous.column() || !current.isValid())
                    FGridViewFocusedItemChanged();
                if (current.row() != previous.row() || !current.isValid())
                    FGridViewFocusedRecordChanged();
            });
    connect(Source, &QAbstractItemModel::rowsInserted, this, [this] {
        if (FetchRunning)
            SetRowsText(QString::number(Source->rowCount()));
    });
    // Other rows come into view by scrolling, Last or a sort; their values are judged then.
    auto* widen = new QTimer(this);
    widen->setSingleShot(true);
    connect(widen, &QTimer::timeout, this, &TFrame_grid::WidenColumnsToRowsInView);
    const auto widenSoon = [widen] { widen->start(0); };
    connect(dbgrid->verticalScrollBar(), &QScrollBar::valueChanged, widen, widenSoon);
    connect(Sorted, &QAbstractItemModel::layoutChanged, widen, widenSoon);
    connect(Source, &TUserDataSource::CellValueRefused, this,
            [](const QString& message) { Dialogs().MessageBox(message, TMsgIcon::Error, TMsgButtons::Ok); });
}

void TFrame_grid::CreateStatusBar()
{
    GridBar = new TStatusHeader(4, this);
    GridBar->setEnabled(false);
    GridBar->setFixedHeight(17);
    GridBar->SetFlat(TMediator::ThemesActive());
    GridBar->setMinimumWidth(93);
    GridBar->SetSectionWidth(1, 150);
    GridBar->SetSectionWidth(2, 100);
    GridBar->SetSectionWidth(3, 100);
    GridBar->SetSectionText(1, "Row: 0 /Col: 0");
    GridBar->SetSectionText(2, "Rows:");
    GridBar->SetSectionText(3, "Secs:");
}

void TFrame_grid::CreatePopupMenu()
{
    GridPopupMenu = new QMenu(this);
    grCut = GridPopupMenu->addAction("Cut", this, &TFrame_grid::grCutClick);
    grCopy = GridPopupMenu->addAction("Copy", this, &TFrame_grid::grCopyClick);
    grCopy->setVisible(false);
    grCopy->setEnabled(false);
    grCopyRows = GridPopupMenu->addAction("Copy", this, &TFrame_grid::grCopyRowsClick);
    grPaste = GridPopupMenu->addAction("Paste", this, &TFrame_grid::grPasteClick);
    grSelectAll = GridPopupMenu->addAction("Select All", this, &TFrame_grid::grSelectAllClick);
    GridPopupMenu->addSeparator();
    grCopyWithHeaders = GridPopupMenu->addAction("Copy with Headers", this, &TFrame_grid::grCopyWithHeadersClick);
    grCopyAsCsv = GridPopupMenu->addAction("Copy as CSV", this, &TFrame_grid::grCopyAsCsvClick);
    grCopyAsInsert = GridPopupMenu->addAction("Copy as INSERT Statements", this, &TFrame_grid::grCopyAsInsertClick);
    grCopyAsMarkdown = GridPopupMenu->addAction("Copy as Markdown table", this, &TFrame_grid::grCopyAsMarkdownClick);
    grPinResult = GridPopupMenu->addAction("Pin Result", this, &TFrame_grid::grPinResultClick);
    GridPopupMenu->addSeparator();
    GridCloseQuery1 = GridPopupMenu->addAction("Close Query", this, &TFrame_grid::GridCloseQuery1Click);
    GridCloseAll1 = GridPopupMenu->addAction("Close All", this, &TFrame_grid::GridCloseAll1Click);
    GridPopupMenu->addSeparator();
    // Printing a grid is not offered; the item stays hidden.
    Print1 = GridPopupMenu->addAction("Print...");
    Print1->setVisible(false);
    Print1->setEnabled(false);
    grSaveAs = GridPopupMenu->addAction("Save As...", this, &TFrame_grid::grSaveAsClick);
}

int TFrame_grid::RecordIndex(int viewRow) const
{
    return Sorted->mapToSource(Sorted->index(viewRow, 0)).row();
}

int TFrame_grid::ViewRow(int recordIndex) const
{
    return Sorted->mapFromSource(Source->index(recordIndex, 0)).row();
}

int TFrame_grid::RecordCount() const
{
    return Sorted->rowCount();
}

bool TFrame_grid::Editing() const
{
    return dbgrid->editTriggers() != QAbstractItemView::NoEditTriggers;
}

void TFrame_grid::SetEditing(bool editing)
{
    Source->SetEditable(editing);
    dbgrid->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                    : QAbstractItemView::NoEditTriggers);
}

void TFrame_grid::SetStatusText(const QString& text)
{
    GridBar->SetSectionText(0, text);
}

void TFrame_grid::ShowCellPosition()
{
    GridBar->SetSectionText(1, QString("Row: %1 /Col: %2").arg(FocusedRowNumber).arg(FocusedColumnNumber));
}

void TFrame_grid::SetRowsText(const QString& text)
{
    GridBar->SetSectionText(2, "Rows: " + text);
}

void TFrame_grid::SetSecondsText(const QString& text)
{
    GridBar->SetSectionText(3, "Secs:" + text);
}

QString TFrame_grid::StatusText(int section) const
{
    return GridBar->SectionText(section);
}

void TFrame_grid::FGridViewFocusedItemChanged()
{
    const QModelIndex current = dbgrid->currentIndex();
    FocusedColumnNumber = current.isValid() ? current.column() + 1 : 0;
    FocusedItemIndex = current.isValid() ? current.column() : 0;
    ShowCellPosition();
}

void TFrame_grid::FGridViewFocusedRecordChanged()
{
    const QModelIndex current = dbgrid->currentIndex();
    FocusedRowNumber = current.isValid() ? current.row() + 1 : 0;
    FocusedRecordIndex = current.isValid() ? RecordIndex(current.row()) : 0;
    ShowCellPosition();
}

void TFrame_grid::GridPopupMenuPopup()
{
    grCut->setEnabled(Editing());
    grPaste->setEnabled(Editing());
    const bool hasRecords = RecordCount() > 0;
    for (QAction* item : {grSaveAs, grCopy, grCopyRows, grSelectAll, grCopyWithHeaders, grCopyAsCsv, grCopyAsInsert,
                          grCopyAsMarkdown})
        item->setEnabled(hasRecords);
    grPinResult->setEnabled(Source->ColumnCount() > 0);
}

namespace {
// Posts a key press and its release to the focused window, as the keyboard would send them.
void PostKey(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}
}

// The focused window is the cell editor while a cell is edited.
void TFrame_grid::grCutClick()
{
    PostKey(Qt::Key_C, Qt::ControlModifier);
    PostKey(Qt::Key_Delete, Qt::NoModifier);
}

void TFrame_grid::grPasteClick()
{
    PostKey(Qt::Key_V, Qt::ControlModifier);
}

void TFrame_grid::grCopyClick()
{
    if (RecordCount() == 0)
        return;
    const QString text = CellDisplayText(Source->GetCellValue(FocusedRecordIndex, FocusedItemIndex));
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

std::vector<std::pair<int, int>> TFrame_grid::SelectedSpans() const
{
    // Rows from the selection's ranges, not its cells: selecting all of a large result stays cheap.
    std::map<int, int> spans; // first view row -> last view row, merged
    for (const QItemSelectionRange& range : dbgrid->selectionModel()->selection()) {
        int top = range.top();
        int bottom = range.bottom();
        auto next = spans.upper_bound(top);
        if (next != spans.begin() && std::prev(next)->second >= top - 1) {
            --next;
            top = next->first;
            bottom = std::max(bottom, next->second);
            next = spans.erase(next);
        }
        while (next != spans.end() && next->first <= bottom + 1) {
            bottom = std::max(bottom, next->second);
            next = spans.erase(next);
        }
        spans[top] = bottom;
    }
    return {spans.begin(), spans.end()};
}

QString TFrame_grid::SelectedRowsText() const
{
    QString text;
    const int columns = Source->ColumnCount();
    for (const auto& [top, bottom] : SelectedSpans()) {
        for (int row = top; row <= bottom; ++row) {
            const int record = RecordIndex(row);
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    text += '\t';
                text += CellDisplayText(Source->GetCellValue(record, column));
            }
            text += "\r\n";
        }
    }
    return text;
}

void TFrame_grid::grCopyRowsClick()
{
    QString text = SelectedRowsText();
    if (text.isEmpty())
        return;
    if (text.size() > 1 && text.right(2).contains("\r\n"))
        text.chop(2);
    QApplication::clipboard()->setText(text);
}

void TFrame_grid::grSelectAllClick()
{
    dbgrid->selectAll();
}

void TFrame_grid::grSaveAsClick()
{
    TFileDialogRequest request;
    request.Caption = "Save As";
    request.FileName = "Grid1";
    request.Filter = GridExportFilter();
    request.DefaultSuffix = "xlsx";
    QString chosenFilter;
    request.ChosenFilter = &chosenFilter;
    const QString answer = Dialogs().SaveFileName(request);
    if (answer.isEmpty())
        return;
    // The type chosen in the dialog decides the format, and the suffix with it.
    const TGridExportKind kind = GridExportKindOf(chosenFilter, answer);
    const QString path = WithExportSuffix(answer, kind);
    TGridExportTable table;
    for (int column = 0; column < Source->ColumnCount(); ++column) {
        table.Names << Source->ColumnNames[size_t(column)];
        table.Types << Source->ColumnTypes[size_t(column)];
    }
    table.RowCount = RecordCount();
    // The rows in the order shown now: a sort while the file is written does not change it.
    auto records = std::make_shared<std::vector<int>>(size_t(table.RowCount));
    for (int row = 0; row < table.RowCount; ++row)
        (*records)[size_t(row)] = RecordIndex(row);
    table.Value = [this, records](int row, int column) { return Source->GetCellValue((*records)[size_t(row)], column); };
    if (Export)
        Export->Stop();
    Export = new TGridExportJob(StartGridExport(table, kind, path), table.RowCount, this);
    connect(Export, &TGridExportJob::Progress, this, [this](int percent) { ShowProgress("Saving %p%", percent); });
    connect(Export, &TGridExportJob::Ended, this, [this](bool, const QString& error) {
        ProgressBar->hide();
        Export->deleteLater();
        Export = nullptr;
        if (!error.isEmpty())
            Dialogs().MessageBox(error, TMsgIcon::Error, TMsgButtons::Ok);
    });
    Export->Start();
}

void TFrame_grid::GridCloseQuery1Click()
{
    emit CloseQueryRequested();
}

void TFrame_grid::GridCloseAll1Click()
{
    emit CloseAllRequested();
}

// FitColumns judged the first rows only: a column grows to the widest value in view, so that no
// value shown is cut, and never narrows on its own.
void TFrame_grid::WidenColumnsToRowsInView()
{
    const int top = dbgrid->rowAt(0);
    if (top < 0)
        return;
    int bottom = dbgrid->rowAt(dbgrid->viewport()->height() - 1);
    if (bottom < 0)
        bottom = Sorted->rowCount() - 1;
    const int gridLine = dbgrid->showGrid() ? 1 : 0;
    for (int column = 0; column < Sorted->columnCount(); ++column) {
        if (dbgrid->isColumnHidden(column))
            continue;
        int width = dbgrid->columnWidth(column);
        for (int row = top; row <= bottom; ++row)
            width = std::max(width, dbgrid->sizeHintForIndex(Sorted->index(row, column)).width() + gridLine);
        if (width > dbgrid->columnWidth(column))
            dbgrid->setColumnWidth(column, width);
    }
}

void TFrame_grid::FitColumns()
{
    dbgrid->setUpdatesEnabled(false);
    dbgrid->resizeColumnsToContents();
    dbgrid->setUpdatesEnabled(true);
}
