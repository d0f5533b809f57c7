#include "support/HeaderMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

void ChooseHeaderMenuItem(QHeaderView* header, int column, const QString& path)
{
    QTimer::singleShot(0, [path] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QStringList steps = path.split('/');
        for (QAction* item : menu->actions())
            if (item->text() == steps[0]) {
                if (steps.size() == 1) {
                    item->trigger();
                    menu->close();
                    return;
                }
                for (QAction* sub : item->menu()->actions())
                    if (sub->text() == steps[1])
                        sub->trigger();
                menu->close();
                return;
            }
        ADD_FAILURE() << "no item " << path.toStdString();
        menu->close();
    });
    const QPoint at(header->sectionViewportPosition(column) + 5, header->viewport()->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &click);
}

void DragHeaderSection(QHeaderView* header, int column, int target)
{
    QWidget* viewport = header->viewport();
    const int y = viewport->height() / 2;
    const QPoint from(header->sectionViewportPosition(column) + 10, y);
    const QPoint to(header->sectionViewportPosition(target) + 5, y);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, QPoint((from.x() + to.x()) / 2, y));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}
