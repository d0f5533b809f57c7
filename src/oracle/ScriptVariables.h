// Substitution variables of a script: "&" plus a name is replaced by the variable's value when
// a command runs. The list may be read and changed from the UI thread while a run substitutes
// on the execution thread, so every access is guarded.
#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

class TSubstitutionVariables
{
public:
    // Names compare without regard to letter case, as SQL*Plus does.
    QString Value(const QString& name) const;
    bool Contains(const QString& name) const;
    void SetValue(const QString& name, const QString& value); // adds an absent name
    void Remove(const QString& name);
    void Clear();
    QList<QPair<QString, QString>> Entries() const; // in the order of definition

    // The text with every "&name" outside comments replaced by its value (empty when the name
    // is undefined); a "." right after the name goes with it and "\&" stands for "&".
    QString Substitute(const QString& text) const;

private:
    qsizetype IndexOf(const QString& name) const;

    mutable QMutex Mutex;
    QList<QPair<QString, QString>> Variables;
};

// True for the characters a substitution variable's name is made of.
bool IsSubstitutionNameChar(QChar c);
