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

void TSubstitutionVariables::Assign(const QList<QPair<QString, QString>>& entries)
{
    QMutexLocker lock(&Mutex);
    Variables = entries;
}

QList<QPair<QString, QString>> TSubstitutionVariables::Entries() const
{
    QMutexLocker lock(&Mutex);
    return Variables;
}

QString TSubstitutionVariables::Substitute(const QString& text, QChar prefix) const
{
    return Replace(text, prefix, TResolve());
}

QString TSubstitutionVariables::Substitute(const QString& text, QChar prefix, const TResolve& undefined)
{
    if (!undefined)
        return Replace(text, prefix, undefined);
    // A "&&name" value is defined at once, so later uses in the same text find it.
    return Replace(text, prefix, [&](const QString& name, bool define) {
        const QString value = undefined(name, define);
        if (define)
            SetValue(name, value);
        return value;
    });
}

QString TSubstitutionVariables::Replace(const QString& text, QChar prefix, const TResolve& undefined) const
{
    if (!text.contains(prefix))
        return text;
    QList<bool> inComment(text.size(), false);
    TScriptLexState state;
    VisitScriptChars(text, state, [&](qsizetype i, TScriptCharKind kind) {
        inComment[i] = kind == TScriptCharKind::Comment;
    });

    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == prefix && !inComment[i]) {
            result += prefix;
            ++i;
            continue;
        }
        if (c != prefix || inComment[i]) {
            result += c;
            continue;
        }
        const bool define = i + 1 < text.size() && text[i + 1] == prefix;
        const qsizetype start = i + (define ? 2 : 1);
        qsizetype end = start;
        while (end < text.size() && IsSubstitutionNameChar(text[end]))
            ++end;
        if (end == start) {
            result += c;
            continue;
        }
        const QString name = text.mid(start, end - start);
        if (Contains(name)) {
            result += Value(name);
        } else if (undefined) {
            result += undefined(name, define);
        } else {
            result += text.mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (end < text.size() && text[end] == '.')
            ++end;
        i = end - 1;
    }
    return result;
}
