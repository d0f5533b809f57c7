#include "workspace/CommentText.h"

namespace {
// Blanks and control characters, as the trimming before the marker checks counts them.
bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= ' ';
}

QString TrimLeft(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && IsBlankOrControl(text[start]))
        ++start;
    return text.mid(start);
}

QString TrimRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && IsBlankOrControl(text[end - 1]))
        --end;
    return text.left(end);
}
} // namespace

QString CommentText(const QString& selection)
{
    return "/*" + selection + "*/";
}

// "/*/" begins with "/*" and ends with "*/" through one shared star: the length check on the
// text without its surrounding blanks refuses it, wherever the blanks stand.
TUncommentResult UncommentText(const QString& selection)
{
    if (!TrimLeft(selection).startsWith("/*"))
        return {QString(), "Selected text must start with a /*"};
    if (!TrimRight(selection).endsWith("*/"))
        return {QString(), "Selected text must end with a */"};
    if (TrimLeft(TrimRight(selection)).size() <= 3)
        return {QString(), "Selected text must start with a /* and end with a */"};
    QString text = selection;
    text.remove(text.lastIndexOf("*/"), 2);
    text.remove(text.indexOf("/*"), 2);
    return {text, QString()};
}
