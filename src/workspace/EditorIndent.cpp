#include "workspace/EditorIndent.h"

namespace {

bool IsBlank(QChar c)
{
    return c == ' ' || c == '\t';
}

int IndentOf(const QString& text)
{
    int indent = 0;
    while (indent < text.size() && IsBlank(text[indent]))
        ++indent;
    return indent;
}

} // namespace

int SmartTabBlanks(const TLineSource& lineAt, int line, int column, int tabWidth)
{
    for (int above = line - 1; above >= 0; --above) {
        const QString text = lineAt(above);
        if (text.size() <= column)
            continue;
        int end = column;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        while (end < text.size() && IsBlank(text[end]))
            ++end;
        return end - column;
    }
    return tabWidth - column % tabWidth;
}

int SmartBackspaceColumn(const TLineSource& lineAt, int line, int column)
{
    if (column == 0 || IndentOf(lineAt(line)) != column)
        return -1;
    // Blank lines say nothing about the indent of the block around them.
    for (int above = line - 1; above >= 0; --above) {
        const QString text = lineAt(above);
        const int aboveIndent = IndentOf(text);
        if (aboveIndent < column && aboveIndent < text.size())
            return aboveIndent;
    }
    return 0;
}
