#include "BindFrame.h"

#include "coordinator/Mediator.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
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

void Tframe_bindv::FocusValues()
{
    vleBindList->setFocus();
    if (vleBindList->rowCount() > 0)
        vleBindList->setCurrentCell(0, 1);
}

void Tframe_bindv::btnClearAllClick()
{
    if (TMyTabSheet* sheet = Coordinator ? Coordinator->Pages->ActiveSheet() : nullptr)
        sheet->ClearVariableValues();
}
