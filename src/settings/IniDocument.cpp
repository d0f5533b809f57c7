#include "IniDocument.h"

namespace {
QString SectionNameOf(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return {};
    return QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2)).trimmed();
}

bool IsSectionHeader(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    return trimmed.startsWith('[') && trimmed.endsWith(']');
}

QString KeyOf(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QString() : QString::fromUtf8(line.left(eq)).trimmed();
}
}

TIniDocument::TIniDocument(QList<QByteArray> lines)
    : FileLines(std::move(lines))
{
}

qsizetype TIniDocument::FindSection(const QString& section) const
{
    for (qsizetype i = 0; i < FileLines.size(); ++i)
        if (IsSectionHeader(FileLines[i]) && SectionNameOf(FileLines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qsizetype TIniDocument::SectionEnd(qsizetype headerIndex) const
{
    qsizetype end = headerIndex + 1;
    while (end < FileLines.size() && !IsSectionHeader(FileLines[end]))
        ++end;
    return end;
}

qsizetype TIniDocument::FindKey(qsizetype headerIndex, const QString& key) const
{
    const qsizetype end = SectionEnd(headerIndex);
    for (qsizetype i = headerIndex + 1; i < end; ++i)
        if (KeyOf(FileLines[i]).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QString> TIniDocument::Value(const QString& section, const QString& key) const
{
    const qsizetype header = FindSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype at = FindKey(header, key);
    if (at < 0)
        return std::nullopt;
    const QByteArray& line = FileLines[at];
    return QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
}

void TIniDocument::SetValue(const QString& section, const QString& key, const QString& value)
{
    const QByteArray line = (key + "=" + value).toUtf8();
    qsizetype header = FindSection(section);
    if (header < 0) {
        FileLines.append(("[" + section + "]").toUtf8());
        FileLines.append(line);
        return;
    }
    const qsizetype at = FindKey(header, key);
    if (at >= 0) {
        FileLines[at] = line;
        return;
    }
    // A new key follows the section's last assignment, ahead of any blank lines that close it.
    qsizetype insertAt = SectionEnd(header);
    while (insertAt > header + 1 && FileLines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    FileLines.insert(insertAt, line);
}
