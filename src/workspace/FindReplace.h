// What the find and replace dialogs deliver to the editor's search routines.
#pragma once

#include <QString>

struct TSearchOptions
{
    QString FindText;
    QString ReplaceText;
    bool Down = true;
    bool MatchCase = false;
    bool WholeWord = false;
    bool ReplaceAll = false;
};
