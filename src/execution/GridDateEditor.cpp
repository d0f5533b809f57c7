#include "GridDateEditor.h"

#include "execution/CellText.h"
#include "execution/UserDataSource.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TDateCellEditor::TDateCellEditor(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Edit = new QDateTimeEdit(this);
    Edit->setDisplayFormat(CellDateTimeFormat());
    Edit->setCalendarPopup(true);
    layout->addWidget(Edit, 1);
    setFocusProxy(Edit);
    auto addButton = [this, layout](const QString& caption, auto&& choose) {
        auto* button = new QToolButton(this);
        button->setText(caption);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, choose] {
            choose();
            emit Chosen();
        });
    };
    addButton("Clear", [this] { IsNull = true; });
    addButton("Now", [this] { SetValue(QDateTime::currentDateTime()); });
    addButton("Today", [this] { SetValue(QDate::currentDate().startOfDay()); });
    connect(Edit, &QDateTimeEdit::dateTimeChanged, this, [this] { IsNull = false; });
}

QDateTime TDateCellEditor::Value() const
{
    return IsNull ? QDateTime() : Edit->dateTime();
}

void TDateCellEditor::SetValue(const QDateTime& value)
{
    Edit->setDateTime(value.isValid() ? value : QDate::currentDate().startOfDay());
    IsNull = !value.isValid();
}

TGridItemDelegate::TGridItemDelegate(TUserDataSource* source, QObject* parent)
    : QStyledItemDelegate(parent), Source(source)
{
}

bool TGridItemDelegate::IsDateColumn(const QModelIndex& index) const
{
    return index.column() >= 0 && index.column() < Source->ColumnCount()
           && Source->ColumnTypes[size_t(index.column())] == TColumnType::Date;
}

QWidget* TGridItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    // Numbers and texts are edited as the grid shows them; the data source converts the text.
    if (!IsDateColumn(index)) {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    auto* editor = new TDateCellEditor(parent);
    connect(editor, &TDateCellEditor::Chosen, this, [this, editor] {
        emit const_cast<TGridItemDelegate*>(this)->commitData(editor);
        emit const_cast<TGridItemDelegate*>(this)->closeEditor(editor);
    });
    return editor;
}

void TGridItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* dateEditor = qobject_cast<TDateCellEditor*>(editor)) {
        dateEditor->SetValue(index.data(Qt::EditRole).toDateTime());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::DisplayRole).toString());
}

void TGridItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* dateEditor = qobject_cast<TDateCellEditor*>(editor)) {
        const QDateTime value = dateEditor->Value();
        model->setData(index, value.isValid() ? QVariant(value) : QVariant(), Qt::EditRole);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // An emptied cell is Null, as an empty text is in the database.
        model->setData(index, line->text().isEmpty() ? QVariant() : QVariant(line->text()), Qt::EditRole);
    }
}
