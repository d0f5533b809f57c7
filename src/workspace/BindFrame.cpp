// The bind variables panel: the "&" variables of the tab's text with the values to use.
#include "BindFrame.h"

#include "coordinator/Mediator.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

Tframe_bindv::Tframe_bindv(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    cxHeader1 = new QWidget(this);
    cxHeader1->setFixedHeight(33);
    btnClearAll = new QPushButton("Clear All", cxHeader1);
    btnClearAll->setGeometry(8, 8, 65, 17);
    connect(btnClearAll, &QPushButton::clicked, this, &Tframe_bindv::btnClearAllClick);
    layout->addWidget(cxHeader1);

    vleBindList = new QTableWidget(0, 2, this);
    vleBindList->setHorizontalHeaderLabels({"Variable", "Value"});
    vleBindList->verticalHeader()->hide();
    vleBindList->setColumnWidth(0, 91);
    vleBindList->horizontalHeader()->setStretchLastSection(true);
    vleBindList->setSelectionMode(QAbstractItemView::SingleSelection);
    vleBindList->setEditTriggers(QAbstractItemView::AllEditTriggers);
    layout->addWidget(vleBindList);
}

void Tframe_bindv::ShowList(const QStringList& defineList)
{
    vleBindList->setRowCount(int(defineList.size()));
    for (int row = 0; row < defineList.size(); ++row) {
        const QString& line = defineList[row];
        const qsizetype equals = line.indexOf('=');
        auto* name = new QTableWidgetItem(line.left(equals));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        vleBindList->setItem(row, 0, name);
        vleBindList->setItem(row, 1, new QTableWidgetItem(equals < 0 ? QString() : line.mid(equals + 1)));
    }
}

std::optional<QString> Tframe_bindv::TypedValue(const QString& name) const
{
    for (int row = 0; row < vleBindList->rowCount(); ++row)
        if (vleBindList->item(row, 0)->text() == name)
            return vleBindList->item(row, 1)->text();
    return std::nullopt;
}

// The value column stretches over what the name column leaves; going to the first value must
// not scroll the names out of sight, which it did when the panel had just opened and the value
// column still had the width of an earlier layout. The view goes back to its left edge once the
// panel's layout has settled.
void Tframe_bindv::FocusValues()
{
    vleBindList->setFocus();
    if (vleBindList->rowCount() > 0)
        vleBindList->setCurrentCell(0, 1);
    QScrollBar* horizontal = vleBindList->horizontalScrollBar();
    horizontal->setValue(0);
    QTimer::singleShot(0, horizontal, [horizontal] { horizontal->setValue(0); });
}

void Tframe_bindv::btnClearAllClick()
{
    if (TMyTabSheet* sheet = Coordinator ? Coordinator->Pages->ActiveSheet() : nullptr)
        sheet->ClearVariableValues();
}
