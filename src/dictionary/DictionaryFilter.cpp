#include "DictionaryFilter.h"

#include "dictionary/DictionaryLists.h"

namespace {

bool IsNameCharacter(QChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
}

}

// Positions are 1-based as in the scan's description: position p is before[p - 1].
QString DictionarySchemaPrefix(QStringView before, bool lastKeyWasSpace)
{
    const qsizetype n = before.size();
    if (n < 1)
        return QString();
    qsizetype dot = 0; // 0: unset
    const QChar atCaret = before[n - 1];
    if (atCaret == '.')
        dot = n - 1;
    if (!(IsNameCharacter(atCaret) || atCaret == '.') || lastKeyWasSpace)
        return QString();
    for (qsizetype i = n - 1; i >= 1; --i) {
        const QChar c = before[i - 1];
        if (IsNameCharacter(c)) {
            if (i == 1 && dot > 0)
                return before.mid(0, dot).toString();
            continue;
        }
        if (dot > 0)
            return before.mid(i, dot - i).toString();
        if (c != '.')
            return QString();
        dot = i - 1;
        if (i == 1)
            return QString();
    }
    return QString();
}

std::vector<int> FilterDictionary(const TDictionaryLists& lists, const QString& prefix, const QString& word)
{
    // The owner is compared once per distinct owner, not once per entry.
    const QStringList& owners = lists.DistinctOwners();
    std::vector<char> ownerMatches(size_t(owners.size()), 1);
    if (!prefix.isEmpty())
        for (qsizetype i = 0; i < owners.size(); ++i)
            ownerMatches[size_t(i)] = owners[i].compare(prefix, Qt::CaseInsensitive) == 0;

    std::vector<int> rows;
    const int count = lists.Count();
    for (int i = 0; i < count; ++i) {
        if (!ownerMatches[lists.OwnerId(i)])
            continue;
        const QStringView name = lists.Name(i);
        // Longer than the word and starting with it: an already complete name is not offered.
        if (name.size() > word.size() && name.startsWith(word, Qt::CaseInsensitive))
            rows.push_back(i);
    }
    return rows;
}
