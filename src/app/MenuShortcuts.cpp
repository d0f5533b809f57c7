#include "MenuShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

TMenuShortcuts::TMenuShortcuts(QWidget* window)
    : QObject(window), Window(window)
{
    qApp->installEventFilter(this);
}

TMenuShortcuts::~TMenuShortcuts()
{
    qApp->removeEventFilter(this);
}

void TMenuShortcuts::AddMenu(QMenu* menu, std::function<void()> enabling, const QList<QAction*>& hiddenItems)
{
    for (QAction* item : hiddenItems)
        Window->addAction(item);
    Menus.push_back({menu, std::move(enabling), hiddenItems});
}

bool TMenuShortcuts::PrepareShortcut(const QKeySequence& keys)
{
    QList<const QAction*> matching;
    for (const TMenuEntry& entry : Menus) {
        bool inMenu = false;
        for (const QList<QAction*>& items : {entry.Menu->actions(), entry.HiddenItems})
            for (const QAction* item : items)
                if (!item->isSeparator() && item->shortcuts().contains(keys)) {
                    matching << item;
                    inMenu = true;
                }
        if (inMenu)
            entry.Enabling();
    }
    for (const QAction* item : matching)
        if (item->isEnabled())
            return true;
    return false;
}

// Qt asks the focused control with a ShortcutOverride event whether it wants a key itself; the
// editor claims its own bindings (Ctrl+Z, Ctrl+C, Ctrl+L ...). For a key that is a menu shortcut
// the menu's rule runs first; when it left the item enabled, the control is not asked and the key
// goes to the item. A disabled item leaves the key to the control (Ctrl+A selects the text of a
// field in the bind variables list, where Select All is off).
bool TMenuShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()
        || static_cast<QWidget*>(watched)->window() != Window)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The same event on its way up from the control that got it first.
    if (event == LastPrepared && LastWatched && LastWatched->parentWidget() == widget) {
        LastWatched = widget;
        return true;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    Qt::Key code = Qt::Key(key->key());
    if (code == Qt::Key_Backtab)
        code = Qt::Key_Tab;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (!PrepareShortcut(QKeySequence(QKeyCombination(modifiers, code))))
        return false;
    LastPrepared = event;
    LastWatched = widget;
    return true;
}
