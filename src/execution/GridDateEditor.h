// Editing cells of the result grid: date columns get a date and time editor with Clear, Now and
// Today buttons, other columns a line editor holding the text the grid shows. Clear, or an
// emptied line, stores Null.
#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

class QDateTimeEdit;
class TUserDataSource;

class TDateCellEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TDateCellEditor(QWidget* parent = nullptr);

    // An invalid date-time stands for Null.
    QDateTime Value() const;
    void SetValue(const QDateTime& value);

    QDateTimeEdit* Edit = nullptr;

signals:
    // A button chose the value; the grid posts it and closes the editor.
    void Chosen();

private:
    bool IsNull = false;
};

class TGridItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TGridItemDelegate(TUserDataSource* source, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    bool IsDateColumn(const QModelIndex& index) const;

    TUserDataSource* Source;
};
