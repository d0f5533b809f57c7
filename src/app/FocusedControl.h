// The kind of control that has the keyboard focus inside the main window, which decides what the
// editing commands act on: anything that is none of the named kinds is taken to be the result
// grid (its in-place cell editors included).
#pragma once

class QWidget;

enum class TFocusKind { Editor, QueryTree, SessionTree, TabContainer, Button, ValueList, Memo, Other };

TFocusKind FocusedControlKind(const QWidget* window);
