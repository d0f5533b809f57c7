// Password removal and word search for the query history.
#include "HistoryText.h"

#include <QRegularExpression>

QString RemovePasswords(const QString& text)
{
    // CONNECT (or CONN) user/password[@database] [AS role]: the slash and the password go;
    // a quoted password may hold blanks and "@".
    static const QRegularExpression connectLine(
        R"(^(\s*conn(?:ect)?\s+)("[^"]*"|[^\s/@"]+)\s*/\s*("[^"]*"|[^\s@]*))",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    static const QRegularExpression identifiedBy(R"(\b(identified\s+by\s+)("[^"]*"|[^\s;]+))",
                                                 QRegularExpression::CaseInsensitiveOption);
    QString kept = text;
    kept.replace(connectLine, "\\1\\2");
    kept.replace(identifiedBy, "\\1********");
    return kept;
}

QStringList SearchWords(const QString& searchText)
{
    return searchText.toLower().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

bool ContainsAllWords(const QString& lowerHaystack, const QStringList& words)
{
    for (const QString& word : words)
        if (!lowerHaystack.contains(word))
            return false;
    return true;
}

QString FirstLine(const QString& text)
{
    const qsizetype end = text.indexOf(QRegularExpression("[\r\n]"));
    return (end < 0 ? text : text.left(end)).trimmed();
}
