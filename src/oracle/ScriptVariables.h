// Substitution variables of a script: "&" plus a name is replaced by the variable's value when
// a command runs. The list may be read and changed from the UI thread while a run substitutes
// on the execution thread, so every access is guarded.
#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <functional>

class TSubstitutionVariables
{
public:
    // Names compare without regard to letter case, as SQL*Plus does.
    QString Value(const QString& name) const;
    bool Contains(const QString& name) const;
    void SetValue(const QString& name, const QString& value); // adds an absent name
    void Remove(const QString& name);
    void Clear();
    void Assign(const QList<QPair<QString, QString>>& entries);
    QList<QPair<QString, QString>> Entries() const; // in the order of definition

    // Gives the value of a name that has none; define is set for "&&name", whose value then
    // stays defined. It may throw to refuse.
    using TResolve = std::function<QString(const QString& name, bool define)>;

    // The text with every "&name" and "&&name" outside comments replaced by its value; a "."
    // right after the name goes with it and "\&" stands for "&". prefix takes the place of "&"
    // (SET DEFINE). A name without a value is passed to undefined, or left as it stands when
    // there is none.
    QString Substitute(const QString& text, QChar prefix = '&', const TResolve& undefined = {});
    QString Substitute(const QString& text, QChar prefix = '&') const;

private:
    qsizetype IndexOf(const QString& name) const;
    QString Replace(const QString& text, QChar prefix, const TResolve& undefined) const;

    mutable QMutex Mutex;
    QList<QPair<QString, QString>> Variables;
};

// True for the characters a substitution variable's name is made of.
bool IsSubstitutionNameChar(QChar c);
