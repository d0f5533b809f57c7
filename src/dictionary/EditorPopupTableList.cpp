#include "EditorPopupTableList.h"

#include "dictionary/DictionaryListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

TEditorPopupTableList::TEditorPopupTableList(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    resize(359, 109);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    Rows = new TDictionaryListModel(this);
    cxListView1 = new QTableView(this);
    cxListView1->setModel(Rows);
    cxListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxListView1->setShowGrid(false);
    cxListView1->setWordWrap(false);
    cxListView1->setSortingEnabled(false);
    cxListView1->horizontalHeader()->setSectionsClickable(false);
    cxListView1->horizontalHeader()->setHighlightSections(false);
    cxListView1->horizontalHeader()->setStretchLastSection(true);
    // One fixed row height: a list of every object of a large schema lays out like a screen.
    QHeaderView* rows = cxListView1->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(cxListView1->fontMetrics().height() + 4);
    // A right click in the list opens no menu of the tab underneath.
    cxListView1->setContextMenuPolicy(Qt::PreventContextMenu);
    setContextMenuPolicy(Qt::PreventContextMenu);
    layout->addWidget(cxListView1);
    setFocusPolicy(Qt::NoFocus);
    cxListView1->installEventFilter(this);
    connect(cxListView1, &QAbstractItemView::doubleClicked, this, [this] { cxListView1DblClick(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const bool wasInside = old && (old == this || isAncestorOf(old));
        const bool isInside = now && (now == this || isAncestorOf(now));
        if (wasInside && !isInside)
            emit Exited();
    });
    // Another window (a dialog, another program) took the keyboard: the pop-up would stay open
    // under it and still be there when the user comes back. A menu opened over the editor is no
    // such window.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        if (isVisible() && now != window()->windowHandle() && !(now && now->type() == Qt::Popup))
            hide();
    });
    hide();
}

void TEditorPopupTableList::SetRows(std::shared_ptr<const TDictionaryLists> lists, std::vector<int> rows)
{
    Rows->SetRows(std::move(lists), std::move(rows));
}

int TEditorPopupTableList::RowCount() const
{
    return Rows->rowCount();
}

QString TEditorPopupTableList::ChosenName() const
{
    return Rows->NameAt(SelectedIndex);
}

bool TEditorPopupTableList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxListView1) {
        if (event->type() == QEvent::KeyPress && cxListView1KeyDown(static_cast<QKeyEvent*>(event)->key()))
            return true;
        if (event->type() == QEvent::FocusIn)
            cxListView1Enter();
    }
    return QFrame::eventFilter(watched, event);
}

bool TEditorPopupTableList::cxListView1KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    Choose();
    return true;
}

void TEditorPopupTableList::cxListView1DblClick()
{
    Choose();
}

void TEditorPopupTableList::Choose()
{
    const QModelIndexList selected = cxListView1->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        SelectedIndex = selected.first().row();
    hide();
}

void TEditorPopupTableList::cxListView1Enter()
{
    if (Rows->rowCount() == 0)
        return;
    const QModelIndex first = Rows->index(0, 0);
    cxListView1->selectionModel()->setCurrentIndex(
        first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
