#include "PrintMacros.h"

#include <QLocale>

QString ExpandPrintMacros(const QString& text, const TPrintMacroValues& values)
{
    const QLocale locale;
    QString expanded = text;
    // The title goes last, so macro names inside it stay as they are.
    expanded.replace("$DATE$", locale.toString(values.PrintTime.date(), QLocale::ShortFormat));
    expanded.replace("$TIME$", locale.toString(values.PrintTime.time(), QLocale::ShortFormat));
    expanded.replace("$PAGENUM$", QString::number(values.PageNumber));
    expanded.replace("$PAGECOUNT$", QString::number(values.PageCount));
    expanded.replace("$TITLE$", values.Title);
    return expanded;
}
