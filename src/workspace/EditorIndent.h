// Where Tab and Backspace take the caret in the editor's leading blanks: Tab lines up with the
// next word of the nearest longer line above, Backspace at the end of an indent goes back to the
// indent of the nearest line above that is indented less.
#pragma once

#include <QString>

#include <functional>

// The text of a line, 0-based, without its line break.
using TLineSource = std::function<QString(int line)>;

// Blanks that Tab types with the caret at 0-based `column` of `line`: up to the start of the next
// word, or the end, of the nearest line above that reaches the caret's column; without one, up to
// the next tab stop.
int SmartTabBlanks(const TLineSource& lineAt, int line, int column, int tabWidth);

// Column that Backspace deletes back to when the caret stands at the end of the line's indent;
// -1 when Backspace just deletes one character.
int SmartBackspaceColumn(const TLineSource& lineAt, int line, int column);
