// The result grid of a grid-mode run: a table view over the tab's row store (through
// TUserDataSource, sorted on the stored values by clicking a column header), a four-section
// status bar, a date editor for date columns, and the context menu with copy, select all,
// save as and the close commands. A query tab builds a new one for every grid run.
#pragma once

#include "execution/GridExport.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QProgressBar;
class QTableView;
class TFilterHeader;
class TGridExportJob;
class TGridSortModel;
class TStatusHeader;
class TUserDataSource;

class TFrame_grid : public QWidget
{
    Q_OBJECT

public:
    explicit TFrame_grid(TUserDataSource* dataSource, QWidget* parent = nullptr);
    ~TFrame_grid() override;

    TUserDataSource* DataSource() const { return Source; }
    TGridSortModel* SortModel() const { return Sorted; }
    // The source row (record index) shown at a view row, and back.
    int RecordIndex(int viewRow) const;
    int ViewRow(int recordIndex) const;
    int RecordCount() const;
    bool Editing() const;
    void SetEditing(bool editing);

    void SetStatusText(const QString& text);
    // The run's own status ("N rows selected"): while the filter row hides rows it waits behind
    // "N of M rows shown" and comes back when the filter is cleared.
    void SetRunStatusText(const QString& text);
    void ShowCellPosition();
    void SetRowsText(const QString& text);
    void SetSecondsText(const QString& text);
    QString StatusText(int section) const;

    // Context menu handlers.
    void grCutClick();
    void grCopyClick();
    void grPasteClick();
    void grCopyRowsClick();
    void grSelectAllClick();
    void grSaveAsClick();
    void GridCloseQuery1Click();
    void GridCloseAll1Click();
    void GridPopupMenuPopup();

    // The grid tools (FrameGridTools.cpp): copy forms of the selection, find, the selection's
    // figures, the columns' order and visibility, and the filter row.
    void grCopyWithHeadersClick();
    void grCopyAsCsvClick();
    void grCopyAsInsertClick();
    void grCopyAsMarkdownClick();
    void grPinResultClick();
    // Ctrl+F: shows the find bar; Enter or F3 finds the next cell containing its text.
    void ShowFindBar();
    void FindNext();
    // Find Next: the next cell holding the text searched last, or the find bar when none was.
    void FindAgain();
    void ResetColumns();
    // The table a Run For Update reads, which Copy as INSERT Statements fills; empty otherwise.
    QString InsertTable;

    // The selected rows as text: cells separated by tabs, each row followed by CR LF.
    QString SelectedRowsText() const;
    // Fits every column to its contents, judged on a sample of rows.
    void FitColumns();
    // While the run's fetch goes on, the rows section counts the rows that arrived.
    void EndFetch() { FetchRunning = false; }
    // Stops a sort or a Save As that is still running (Stop, Esc): the rows keep the order they
    // show, the file stays as it was.
    void StopWork();

    QTableView* dbgrid = nullptr;
    TStatusHeader* GridBar = nullptr;
    QProgressBar* ProgressBar = nullptr; // shown while a sort or a Save As runs
    QMenu* GridPopupMenu = nullptr;
    QAction* grCut = nullptr;
    QAction* grCopy = nullptr;
    QAction* grCopyRows = nullptr;
    QAction* grPaste = nullptr;
    QAction* grSelectAll = nullptr;
    QAction* GridCloseQuery1 = nullptr;
    QAction* GridCloseAll1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* grSaveAs = nullptr;
    QAction* grCopyWithHeaders = nullptr;
    QAction* grCopyAsCsv = nullptr;
    QAction* grCopyAsInsert = nullptr;
    QAction* grCopyAsMarkdown = nullptr;
    QAction* grPinResult = nullptr;
    TFilterHeader* FilterHeader = nullptr;
    QWidget* FindBar = nullptr;
    QLineEdit* FindBox = nullptr;
    QLabel* FindResult = nullptr;
    QLabel* SelectionFigures = nullptr; // Count, Sum, Avg, Min, Max of the selected cells

    int FocusedColumnNumber = 0; // 1-based, 0 = none
    int FocusedRowNumber = 0;    // 1-based visible row, 0 = none
    int FocusedItemIndex = 0;    // column index of the focused column
    int FocusedRecordIndex = 0;  // record index of the focused row

signals:
    // The main window's Close Query and Close All commands.
    void CloseQueryRequested();
    void CloseAllRequested();
    // Pin Result: the tab container keeps this result in a tab of its own.
    void PinResultRequested();

private:
    void CreateGrid();
    void CreateStatusBar();
    void CreatePopupMenu();
    void ConnectSorting();
    void StopExportOnRowChanges();
    void ShowProgress(const QString& format, int percent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FGridViewFocusedItemChanged();
    void FGridViewFocusedRecordChanged();
    void WidenColumnsToRowsInView();
    void CreateTools();
    void CreateFindBar();
    void CreateHeaderMenu();
    // View rows of the selection, as merged first-last spans in order.
    std::vector<std::pair<int, int>> SelectedSpans() const;
    // The selected rows and the shown columns holding a selected cell, in the order shown.
    TGridExportTable SelectedTable() const;
    void CopyToClipboard(const QString& text);
    void ApplyFilterRow();
    void ShowFilteredRowCount();
    void StartSelectionFigures();
    void FollowChangedCells(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void FollowChangedRows(const QModelIndex& parent, int first);
    void ContinueSelectionFigures();
    void ContinueFind();
    void StopFind(const QString& result);
    bool HandleToolKey(QKeyEvent* key);

    TUserDataSource* Source;
    TGridSortModel* Sorted = nullptr;
    TGridExportJob* Export = nullptr; // the running Save As
    bool FetchRunning = true;
    QString StatusBeforeFilter;
    struct TFiguresJob;
    std::unique_ptr<TFiguresJob> Figures;
    QTimer FiguresTimer;
    struct TFindJob;
    std::unique_ptr<TFindJob> Find;
    QTimer FindTimer;
};
