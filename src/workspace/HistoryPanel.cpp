// The History panel's layout and commands.
#include "HistoryPanel.h"

#include "execution/QueryHistory.h"
#include "workspace/HistoryModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrame_History::TFrame_History(TQueryHistory* history, QWidget* parent)
    : QWidget(parent), History(history), Model(new THistoryModel(this))
{
    SearchBox = new QLineEdit(this);
    SearchBox->setPlaceholderText("Search");
    SearchBox->setClearButtonEnabled(true);
    SearchBox->installEventFilter(this);

    List = new QTableView(this);
    List->setModel(Model);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setWordWrap(false);
    List->verticalHeader()->hide();
    List->horizontalHeader()->setStretchLastSection(true);
    List->installEventFilter(this);

    btnCopy = new QPushButton("Copy", this);
    btnDelete = new QPushButton("Delete", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnDelete);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(SearchBox);
    layout->addWidget(List, 1);
    layout->addLayout(buttons);

    connect(SearchBox, &QLineEdit::textChanged, Model, &THistoryModel::SetSearchText);
    connect(List, &QAbstractItemView::doubleClicked, this, [this] { PasteCurrent(); });
    connect(btnCopy, &QPushButton::clicked, this, &TFrame_History::btnCopyClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrame_History::btnDeleteClick);
    connect(History, &TQueryHistory::Recorded, Model, &THistoryModel::AddEntry);
    connect(Model, &QAbstractItemModel::modelReset, this, &TFrame_History::UpdateButtons);
    connect(List->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFrame_History::UpdateButtons);
    UpdateButtons();
}

void TFrame_History::ShowHistory()
{
    if (!Loaded) {
        Loaded = true;
        // Runs still queued for the file arrive through Recorded; those already read are skipped.
        History->Flush();
        Model->SetEntries(History->ReadAll());
        List->resizeColumnsToContents();
    }
    SearchBox->setFocus();
    SearchBox->selectAll();
}

bool TFrame_History::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Down leaves the search for the list, on its first entry.
    if (watched == SearchBox && key == Qt::Key_Down && Model->rowCount() > 0) {
        List->setFocus();
        List->setCurrentIndex(Model->index(0, 0));
        return true;
    }
    if (watched == List && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        PasteCurrent();
        return true;
    }
    if (watched == List && key == Qt::Key_Delete) {
        btnDeleteClick();
        return true;
    }
    return false;
}

const TRunRecord* TFrame_History::CurrentEntry() const
{
    const QModelIndex current = List->currentIndex();
    return current.isValid() ? &Model->Entry(current.row()) : nullptr;
}

void TFrame_History::UpdateButtons()
{
    const bool chosen = CurrentEntry() != nullptr;
    btnCopy->setEnabled(chosen);
    btnDelete->setEnabled(chosen);
}

void TFrame_History::PasteCurrent()
{
    if (const TRunRecord* entry = CurrentEntry())
        emit PasteRequested(entry->Text);
}

void TFrame_History::btnCopyClick()
{
    if (const TRunRecord* entry = CurrentEntry())
        QApplication::clipboard()->setText(entry->Text);
}

void TFrame_History::btnDeleteClick()
{
    const TRunRecord* entry = CurrentEntry();
    if (!entry)
        return;
    const int row = List->currentIndex().row();
    const qint64 id = entry->Id;
    History->Delete(id);
    Model->RemoveEntry(id);
    if (Model->rowCount() > 0)
        List->setCurrentIndex(Model->index(std::min(row, Model->rowCount() - 1), 0));
}
