// Chooses an item of a grid header's context menu as a user does: the menu opened by a right
// click over a column, the item (or "Submenu/Item") picked while the menu runs.
#pragma once

#include <QString>

class QHeaderView;

void ChooseHeaderMenuItem(QHeaderView* header, int column, const QString& path);

// Drags the caption of column onto the place of column target, as the mouse does.
void DragHeaderSection(QHeaderView* header, int column, int target);
