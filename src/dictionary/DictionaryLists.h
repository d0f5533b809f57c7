// The names, types and owners of the objects a session can see, as the dictionary loader reads
// them: entry k of each describes the same object. The names are kept as one text with an end
// offset per entry, and each distinct type and owner once, so that a dictionary of hundreds of
// thousands of objects costs little more than the text of its names.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

class TDictionaryLists
{
public:
    int Count() const { return int(NameEnds.size()); }
    QStringView Name(int index) const;
    const QString& Type(int index) const { return Types[qsizetype(TypeIds[size_t(index)])]; }
    const QString& Owner(int index) const { return Owners[qsizetype(OwnerIds[size_t(index)])]; }
    // The distinct owners, in the order they first appeared; OwnerId(index) points into them.
    const QStringList& DistinctOwners() const { return Owners; }
    std::uint32_t OwnerId(int index) const { return OwnerIds[size_t(index)]; }

    void Append(QStringView name, const QString& type, const QString& owner);
    // Appends every entry of batch (the loader's worker fills batches and hands them over).
    void Append(const TDictionaryLists& batch);
    void Clear();
    // Gives back the room kept for growth once a load has ended.
    void Squeeze();

private:
    static std::uint32_t Intern(QStringList& table, QHash<QString, std::uint32_t>& ids, const QString& value);

    QString NameText;
    std::vector<std::uint32_t> NameEnds;
    std::vector<std::uint32_t> TypeIds;
    std::vector<std::uint32_t> OwnerIds;
    QStringList Types;
    QStringList Owners;
    QHash<QString, std::uint32_t> TypeIndex;
    QHash<QString, std::uint32_t> OwnerIndex;
};
