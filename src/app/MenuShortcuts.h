// The shortcut rule of the main window's menus: a menu item's shortcut first runs the enabling
// rule of its menu and runs the item only when the rule left it enabled. Hidden items keep their
// shortcuts, and the menus' shortcuts come before the key bindings of the focused control.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QKeySequence;
class QMenu;
class QWidget;

class TMenuShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit TMenuShortcuts(QWidget* window);
    ~TMenuShortcuts() override;

    // Registers a finished menu with its enabling rule. Hidden items are not in the menu: they
    // are actions of the window, so that Qt serves their shortcuts (it serves none of an
    // invisible action), under the rule of the menu they belong to.
    void AddMenu(QMenu* menu, std::function<void()> enabling, const QList<QAction*>& hiddenItems = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TMenuEntry
    {
        QMenu* Menu;
        std::function<void()> Enabling;
        QList<QAction*> HiddenItems;
    };

    // Runs the enabling rule of every menu holding an item with this shortcut; true when that
    // left such an item enabled.
    bool PrepareShortcut(const QKeySequence& keys);

    QWidget* Window;
    std::vector<TMenuEntry> Menus;
    // The override event travels up from the focused control through its parents; the rule runs
    // once per key press.
    const QEvent* LastPrepared = nullptr;
    QPointer<QWidget> LastWatched;
};
