// The dictionary pop-up of a query tab's editor: a small list of object names and types shown
// below the caret. The user moves into it with Down or Page Down and chooses with Enter or a
// double click; the tab inserts the chosen name when the focus leaves the list (Exited).
#pragma once

#include <QFrame>

#include <memory>
#include <vector>

class QTableView;
class TDictionaryListModel;
class TDictionaryLists;

class TEditorPopupTableList : public QFrame
{
    Q_OBJECT
public:
    explicit TEditorPopupTableList(QWidget* parent);

    // Replaces the rows by the entries rows of lists.
    void SetRows(std::shared_ptr<const TDictionaryLists> lists, std::vector<int> rows);
    int RowCount() const;
    // The caption of row SelectedIndex; empty when nothing was chosen.
    QString ChosenName() const;

    QTableView* cxListView1 = nullptr;
    TDictionaryListModel* Rows = nullptr;
    // The row chosen with Enter or a double click; -1 when nothing was chosen. Reset each time
    // the pop-up is shown.
    int SelectedIndex = -1;

signals:
    // The focus has left the list (OnExit).
    void Exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool cxListView1KeyDown(int key);
    void cxListView1DblClick();
    void cxListView1Enter();
    void Choose();
};
