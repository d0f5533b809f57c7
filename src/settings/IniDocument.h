// An INI file held as its lines, read and written the way the platform's profile functions do:
// section and key names match case-insensitively, a written key keeps its place, a new key goes
// to the end of its section and a missing section is appended to the file. Lines that are no
// section header or assignment are kept as they are.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class TIniDocument
{
public:
    explicit TIniDocument(QList<QByteArray> lines = {});

    std::optional<QString> Value(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QString& value);
    const QList<QByteArray>& Lines() const { return FileLines; }

private:
    qsizetype FindSection(const QString& section) const;
    qsizetype SectionEnd(qsizetype headerIndex) const;
    qsizetype FindKey(qsizetype headerIndex, const QString& key) const;

    QList<QByteArray> FileLines;
};
