#include "DictionaryLists.h"

QStringView TDictionaryLists::Name(int index) const
{
    const std::uint32_t begin = index == 0 ? 0 : NameEnds[size_t(index) - 1];
    return QStringView(NameText).mid(begin, NameEnds[size_t(index)] - begin);
}

// Rows come sorted by name, so types and owners repeat in no useful order: a hash finds them.
std::uint32_t TDictionaryLists::Intern(QStringList& table, QHash<QString, std::uint32_t>& ids, const QString& value)
{
    const auto found = ids.constFind(value);
    if (found != ids.constEnd())
        return found.value();
    const auto id = std::uint32_t(table.size());
    table.append(value);
    ids.insert(value, id);
    return id;
}

void TDictionaryLists::Append(QStringView name, const QString& type, const QString& owner)
{
    NameText.append(name);
    NameEnds.push_back(std::uint32_t(NameText.size()));
    TypeIds.push_back(Intern(Types, TypeIndex, type));
    OwnerIds.push_back(Intern(Owners, OwnerIndex, owner));
}

void TDictionaryLists::Append(const TDictionaryLists& batch)
{
    // The batch has tables of its own; its few ids are translated once, not per entry.
    std::vector<std::uint32_t> typeMap, ownerMap;
    for (const QString& type : batch.Types)
        typeMap.push_back(Intern(Types, TypeIndex, type));
    for (const QString& owner : batch.Owners)
        ownerMap.push_back(Intern(Owners, OwnerIndex, owner));
    const auto offset = std::uint32_t(NameText.size());
    NameText.append(batch.NameText);
    NameEnds.reserve(NameEnds.size() + batch.NameEnds.size());
    for (std::uint32_t end : batch.NameEnds)
        NameEnds.push_back(offset + end);
    for (std::uint32_t id : batch.TypeIds)
        TypeIds.push_back(typeMap[id]);
    for (std::uint32_t id : batch.OwnerIds)
        OwnerIds.push_back(ownerMap[id]);
}

void TDictionaryLists::Clear()
{
    *this = TDictionaryLists();
}

void TDictionaryLists::Squeeze()
{
    NameText.squeeze();
    NameEnds.shrink_to_fit();
    TypeIds.shrink_to_fit();
    OwnerIds.shrink_to_fit();
}
