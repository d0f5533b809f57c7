// The bind variables panel beside a query tab's editor: the "&" variables of the last run, one
// row each, with a value column the user types into, and "Clear All".
#pragma once

#include <QWidget>

#include <optional>

class QPushButton;
class QTableWidget;
class TMediator;

class Tframe_bindv : public QWidget
{
    Q_OBJECT

public:
    explicit Tframe_bindv(QWidget* parent = nullptr);

    void SetCoordinator(TMediator* coordinator) { Coordinator = coordinator; }
    // Shows the lines "name=value", one row each.
    void ShowList(const QStringList& defineList);
    // The value typed in the row of a name; none when the list has no such row.
    std::optional<QString> TypedValue(const QString& name) const;
    // Puts the focus into the value column, on the first row.
    void FocusValues();

    void btnClearAllClick();

    QWidget* cxHeader1 = nullptr;
    QPushButton* btnClearAll = nullptr;
    QTableWidget* vleBindList = nullptr;

private:
    TMediator* Coordinator = nullptr;
};
