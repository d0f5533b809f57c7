// The navigator's write-back buttons: Delete removes the row in the database at once, Accept
// writes every pending edit through the coordinator's statement builders. A failing statement
// is shown and leaves its row, and every row after it, pending in the grid. Before a result
// with pending edits goes away the user is asked whether to apply them.
#include "FrameGridNav.h"

#include "coordinator/Mediator.h"
#include "execution/FrameGrid.h"
#include "execution/UserDataSource.h"
#include "oracle/OracleError.h"
#include "widgets/DialogService.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QTableView>

namespace {

void ShowDatabaseError(const TOracleError& error)
{
    Dialogs().MessageBox(error.Message(), TMsgIcon::Error, TMsgButtons::Ok);
}

// Posts the value still in an open cell editor, so the last typed value is in the store.
void PostOpenEdit(QTableView* view)
{
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == view || !view->isAncestorOf(editor))
        return;
    while (editor->parentWidget() != view->viewport())
        editor = editor->parentWidget();
    QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

}

void TFrame_gridnav::DeleteClick()
{
    if (!Grid)
        return;
    const QModelIndex current = Grid->dbgrid->currentIndex();
    int record = current.isValid() ? Grid->RecordIndex(current.row()) : -1;
    if (record < 0 && Grid->RecordCount() > 0)
        record = Grid->RecordIndex(0);
    if (record < 0)
        return;
    try {
        Coordinator->DeleteRowInDatabase(record);
    } catch (const TOracleError& error) {
        ShowDatabaseError(error);
        return;
    }
    Grid->DataSource()->DeleteRow(record);
    Grid->SetStatusText("Deleted");
    Coordinator->UpdateTransactionButtons(Coordinator->ActiveTabSession());
}

void TFrame_gridnav::AcceptClick()
{
    WritePendingEdits();
}

bool TFrame_gridnav::WritePendingEdits()
{
    if (!Grid)
        return true;
    PostOpenEdit(Grid->dbgrid);
    TUserDataSource* source = Grid->DataSource();
    bool written = true;
    try {
        // Each call writes one row and removes all of that row's pairs.
        while (!source->ChangedCells.isEmpty())
            Coordinator->WriteBackRow(source->ChangedCells[0]);
    } catch (const TOracleError& error) {
        Coordinator->UpdateTransactionButtons(Coordinator->ActiveTabSession());
        ShowDatabaseError(error);
        written = false;
    }
    // Rows written are shown as the table now holds them.
    if (source->rowCount() > 0 && source->columnCount() > 0)
        emit source->dataChanged(source->index(0, 0), source->index(source->rowCount() - 1, source->columnCount() - 1));
    if (!written)
        return false;
    Grid->SetStatusText("Accepted");
    Coordinator->UpdateTransactionButtons(Coordinator->ActiveTabSession());
    return true;
}

bool TFrame_gridnav::SettlePendingEdits()
{
    if (!Grid || !Grid->DataSource())
        return true;
    PostOpenEdit(Grid->dbgrid);
    if (Grid->DataSource()->ChangedCells.isEmpty())
        return true;
    switch (Dialogs().MessageBox("Apply the pending changes?", TMsgIcon::Confirmation, TMsgButtons::YesNoCancel)) {
    case TMsgAnswer::Yes:
        return WritePendingEdits();
    case TMsgAnswer::No:
        CancelClick();
        return true;
    default:
        return false;
    }
}
