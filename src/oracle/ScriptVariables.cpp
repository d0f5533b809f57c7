#include "ScriptVariables.h"

#include "ScriptLexer.h"

#include <QMutexLocker>

bool IsSubstitutionNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_' || c == '#' || c == '$' || c.unicode() > 127;
}

qsizetype TSubstitutionVariables::IndexOf(const QString& name) const
{
    for (qsizetype i = 0; i < Variables.size(); ++i)
        if (Variables[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TSubstitutionVariables::Value(const QString& name) const
{
    QMutexLocker lock(&Mutex);
    const qsizetype i = IndexOf(name);
    return i < 0 ? QString() : Variables[i].second;
}

bool TSubstitutionVariables::Contains(const QString& name) const
{
    QMutexLocker lock(&Mutex);
    return IndexOf(name) >= 0;
}

void TSubstitutionVariables::SetValue(const QString& name, const QString& value)
{
    QMutexLocker lock(&Mutex);
    const qsizetype i = IndexOf(name);
    if (i < 0)
        Variables.append({name, value});
    else
        Variables[i].second = value;
}

void TSubstitutionVariables::Remove(const QString& name)
{
    QMutexLocker lock(&Mutex);
    const qsizetype i = IndexOf(name);
    if (i >= 0)
        Variables.removeAt(i);
}

void TSubstitutionVariables::Clear()
{
    QMutexLocker lock(&Mutex);
    Variables.clear();
}

QList<QPair<QString, QString>> TSubstitutionVariables::Entries() const
{
    QMutexLocker lock(&Mutex);
    return Variables;
}

QString TSubstitutionVariables::Substitute(const QString& text) const
{
    if (!text.contains('&'))
        return text;
    QList<bool> inComment(text.size(), false);
    TScriptLexState state;
    VisitScriptChars(text, state, [&](qsizetype i, TScriptCharKind kind) {
        inComment[i] = kind == TScriptCharKind::Comment;
    });

    QMutexLocker lock(&Mutex);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '&' && !inComment[i]) {
            result += '&';
            ++i;
            continue;
        }
        if (c != '&' || inComment[i]) {
            result += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && IsSubstitutionNameChar(text[end]))
            ++end;
        if (end == i + 1) {
            result += c;
            continue;
        }
        const qsizetype index = IndexOf(text.mid(i + 1, end - i - 1));
        if (index >= 0)
            result += Variables[index].second;
        if (end < text.size() && text[end] == '.')
            ++end;
        i = end - 1;
    }
    return result;
}
