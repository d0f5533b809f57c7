// The macros of printed headers and footers: $TITLE$, $DATE$, $TIME$, $PAGENUM$ and $PAGECOUNT$
// are replaced by the print's title, the date and time of printing and the page numbers.
#pragma once

#include <QDateTime>
#include <QString>

struct TPrintMacroValues
{
    QString Title;
    QDateTime PrintTime;
    int PageNumber = 1;
    int PageCount = 1;
};

QString ExpandPrintMacros(const QString& text, const TPrintMacroValues& values);
