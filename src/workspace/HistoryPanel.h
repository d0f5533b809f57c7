// The "History" panel: the recorded runs, newest first, a search box whose words narrow them,
// a choice of session and of outcome, and the commands on the chosen entry: paste it into the
// active editor (double-click or Enter), "Run Again" in the active tab, "Copy" and "Delete".
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class THistoryModel;
class TQueryHistory;
struct TRunRecord;

class TFrame_History : public QWidget
{
    Q_OBJECT
public:
    TFrame_History(TQueryHistory* history, QWidget* parent);

    // Reads the file the first time, then keeps up with new runs; puts the focus on the search.
    void ShowHistory();

    QLineEdit* SearchBox = nullptr;
    QComboBox* SessionChoice = nullptr;
    QComboBox* OutcomeChoice = nullptr;
    QTableView* List = nullptr;
    QPushButton* btnRunAgain = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnDelete = nullptr;

signals:
    void PasteRequested(const QString& text);
    void RunAgainRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnCopyClick();
    void btnDeleteClick();
    void PasteCurrent();
    const TRunRecord* CurrentEntry() const;
    void UpdateButtons();
    void UpdateSessionChoice();

    TQueryHistory* History;
    THistoryModel* Model;
    bool Loaded = false;
};
