// The result grid of a grid-mode run: a table view over the tab's row store (through
// TUserDataSource, sorted on the stored values by clicking a column header), a four-section
// status bar, a date editor for date columns, and the context menu with copy, select all,
// save as and the close commands. A query tab builds a new one for every grid run.
#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QTableView;
class TGridSortModel;
class TStatusHeader;
class TUserDataSource;

class TFrame_grid : public QWidget
{
    Q_OBJECT

public:
    explicit TFrame_grid(TUserDataSource* dataSource, QWidget* parent = nullptr);

    TUserDataSource* DataSource() const { return Source; }
    TGridSortModel* SortModel() const { return Sorted; }
    // The source row (record index) shown at a view row, and back.
    int RecordIndex(int viewRow) const;
    int ViewRow(int recordIndex) const;
    int RecordCount() const;
    bool Editing() const;
    void SetEditing(bool editing);

    void SetStatusText(const QString& text);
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

    // The selected rows as text: cells separated by tabs, each row followed by CR LF.
    QString SelectedRowsText() const;
    // Fits every column to its contents, judged on a sample of rows.
    void FitColumns();
    // While the run's fetch goes on, the rows section counts the rows that arrived.
    void EndFetch() { FetchRunning = false; }

    QTableView* dbgrid = nullptr;
    TStatusHeader* GridBar = nullptr;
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

    int FocusedColumnNumber = 0; // 1-based, 0 = none
    int FocusedRowNumber = 0;    // 1-based visible row, 0 = none
    int FocusedItemIndex = 0;    // column index of the focused column
    int FocusedRecordIndex = 0;  // record index of the focused row

signals:
    // The main window's Close Query and Close All commands.
    void CloseQueryRequested();
    void CloseAllRequested();

private:
    void CreateGrid();
    void CreateStatusBar();
    void CreatePopupMenu();
    void FGridViewFocusedItemChanged();
    void FGridViewFocusedRecordChanged();
    void WidenColumnsToRowsInView();

    TUserDataSource* Source;
    TGridSortModel* Sorted = nullptr;
    bool FetchRunning = true;
};
