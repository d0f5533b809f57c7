// The History panel's layout and commands.
#include "HistoryPanel.h"

#include "execution/QueryHistory.h"
#include "workspace/HistoryModel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

TFrame_History::TFrame_History(TQueryHistory* history, QWidget* parent)
    : QWidget(parent), History(history), Model(new THistoryModel(this))
{
    SearchBox = new QLineEdit(this);
    SearchBox->setPlaceholderText("Search");
    SearchBox->setClearButtonEnabled(true);
    SearchBox->installEventFilter(this);

    SessionChoice = new QComboBox(this);
    SessionChoice->setObjectName("SessionChoice");
    SessionChoice->addItem("All sessions");
    OutcomeChoice = new QComboBox(this);
    OutcomeChoice->setObjectName("OutcomeChoice");
    OutcomeChoice->addItem("All outcomes", int(THistoryModel::TOutcome::Any));
    OutcomeChoice->addItem("Succeeded", int(THistoryModel::TOutcome::Succeeded));
    OutcomeChoice->addItem("Failed", int(THistoryModel::TOutcome::Failed));
    OutcomeChoice->addItem("Cancelled", int(THistoryModel::TOutcome::Cancelled));
    auto* choices = new QHBoxLayout;
    choices->addWidget(SessionChoice, 1);
    choices->addWidget(OutcomeChoice);

    List = new QTableView(this);
    List->setModel(Model);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setWordWrap(false);
    List->verticalHeader()->hide();
    List->horizontalHeader()->setStretchLastSection(true);
    List->installEventFilter(this);

    btnRunAgain = new QPushButton("Run Again", this);
    btnCopy = new QPushButton("Copy", this);
    btnDelete = new QPushButton("Delete", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRunAgain);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnDelete);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(SearchBox);
    layout->addLayout(choices);
    layout->addWidget(List, 1);
    layout->addLayout(buttons);

    connect(SearchBox, &QLineEdit::textChanged, Model, &THistoryModel::SetSearchText);
    connect(List, &QAbstractItemView::doubleClicked, this, [this] { PasteCurrent(); });
    connect(SessionChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        Model->SetSessionFilter(index > 0 ? SessionChoice->itemText(index) : QString());
    });
    connect(OutcomeChoice, &QComboBox::currentIndexChanged, this, [this] {
        Model->SetOutcomeFilter(THistoryModel::TOutcome(OutcomeChoice->currentData().toInt()));
    });
    connect(btnRunAgain, &QPushButton::clicked, this, [this] {
        if (const TRunRecord* entry = CurrentEntry())
            emit RunAgainRequested(entry->Text);
    });
    connect(History, &TQueryHistory::Recorded, this, &TFrame_History::UpdateSessionChoice);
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
        UpdateSessionChoice();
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
    btnRunAgain->setEnabled(chosen);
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

// The sessions offered are those of the entries held; the one chosen stays chosen.
void TFrame_History::UpdateSessionChoice()
{
    const QString chosen = SessionChoice->currentIndex() > 0 ? SessionChoice->currentText() : QString();
    const QStringList sessions = Model->Sessions();
    QStringList offered;
    for (int i = 1; i < SessionChoice->count(); ++i)
        offered << SessionChoice->itemText(i);
    if (offered == sessions)
        return;
    const QSignalBlocker quiet(SessionChoice);
    while (SessionChoice->count() > 1)
        SessionChoice->removeItem(1);
    SessionChoice->addItems(sessions);
    SessionChoice->setCurrentIndex(std::max(0, SessionChoice->findText(chosen)));
}
